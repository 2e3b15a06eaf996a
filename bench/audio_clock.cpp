// The interpolated audio clock: what one reading costs (the frame loop and
// every TimeNode read it each frame). How smooth it runs on a real device is
// `vantorix --measure-clock` (bench/clock_drivers.sh runs it on SDL's disk and
// dummy drivers and on the silent device).
#include <benchmark/benchmark.h>

#include "audio/audio_clock.h"

namespace {

// A device that has called back once, a moment ago, and runs.
class StampedDevice final : public WaveOut {
public:
    bool open(const PcmFormat&, ThreadQueue&) override { return true; }
    void reset() override {}
    bool write(const WaveBlock*) override { return true; }
    void pause() override {}
    void restart() override {}
    uint64_t position() const override { return 0; }
    WaveTiming timing() const override
    {
        WaveTiming t;
        t.callbacks = 100;
        t.framesBefore = 100 * 1024;
        t.framesAfter = 101 * 1024;
        t.callbackNs = StandInClock::steadyNanoseconds();
        t.running = true;
        t.latencyFrames = 2048;
        t.bufferFrames = 1024;
        return t;
    }
    void close() override {}
    const std::string& error() const override { return error_; }

private:
    std::string error_;
};

void BM_ReadAudioClock(benchmark::State& state)
{
    StampedDevice device;
    std::atomic<WaveOut*> handle{&device};
    AudioClock clock(&handle, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.framesPlayed());
}
BENCHMARK(BM_ReadAudioClock);

}  // namespace

BENCHMARK_MAIN();
