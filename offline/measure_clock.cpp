// --measure-clock: opens the sound device as the show does, plays the music
// of the working directory (silence when there is none), samples the show's
// clock from the main thread at about 1 kHz and prints what it found. Needs
// no display.
#include "offline/measure_clock.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "audio/music_location.h"
#include "audio/music_loader.h"
#include "audio/music_player.h"
#include "offline/clock_stats.h"
#include "offline/interruption.h"
#include "offline/modes.h"
#include "offline/report_file.h"
#include "platform/interrupt.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A second of stereo silence, looped: the device runs as with music.
MusicBuffer silence()
{
    MusicBuffer music;
    music.channelCount = 2;
    music.introFrames = 0;
    music.totalFrames = kMusicFramesPerSecond;
    music.samples.assign(size_t(music.totalFrames) * 2, 0);
    return music;
}

int64_t nanoseconds(Steady::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The clock and the device's position at one moment: a callback that lands
// between the two readings would set the clock against a buffer it has not
// seen yet, so such a pair is read again.
ClockSample sampleClock(const MusicPlayer& player)
{
    ClockSample s;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const WaveTiming before = player.deviceTiming();
        s.clockFrames = player.clock().position();
        s.steadyNs = nanoseconds(Steady::now());
        const WaveTiming after = player.deviceTiming();
        s.deviceFrames = double(after.framesAfter) - double(after.latencyFrames);
        if (before.callbacks == after.callbacks && before.framesAfter == after.framesAfter)
            break;
    }
    return s;
}

}  // namespace

int runMeasureClock(const Options& options)
{
    if (!options.jsonFile.empty() && !reportFileWritable(options.jsonFile, "MEASURE"))
        return 1;
    MusicBuffer music;
    std::string error;
    std::vector<std::string> warnings;
    const MusicLocation location = locateMusic(options.verbose);
    const bool loaded = LoadMusic(location.introPath(), location.loopPath(), music, error, &warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "AUDIO: %s\n", warning.c_str());
    if (!loaded) {
        std::fprintf(stderr, "AUDIO: %s; measuring with silence\n", error.c_str());
        music = silence();
    }
    std::unique_ptr<WaveOut> device = CreateSdlWaveOut(options.silent, error);
    if (!device) {
        std::fprintf(stderr, "AUDIO: no sound: %s\n", error.c_str());
        return 1;
    }
    return measureClock(std::move(music), std::move(device), options.measureClockSeconds, options.jsonFile);
}

int measureClock(MusicBuffer music, std::unique_ptr<WaveOut> device, double seconds, const std::string& jsonFile)
{
    MusicPlayer player;
    if (!player.start(std::move(music), std::move(device), 0))
        return 1;
    // As the show starts its sound.
    std::this_thread::sleep_for(300ms);
    if (!player.waitUntilPrimed(2s)) {
        std::fprintf(stderr, "AUDIO: the sound device did not start\n");
        return 1;
    }
    player.restart();
    // Until the device has played past its latency the clock stands at 0;
    // the measurement starts once it runs.
    const auto giveUp = Steady::now() + 2s;
    while (player.clock().position() <= 0.0 && Steady::now() < giveUp)
        std::this_thread::sleep_for(1ms);
    if (player.clock().position() <= 0.0) {
        std::fprintf(stderr, "AUDIO: the clock did not start: the sound device (driver %s) played nothing in 2 s\n",
                     player.driverName().c_str());
        return 1;
    }
    std::this_thread::sleep_for(100ms);

    const auto length = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    std::vector<ClockSample> samples;
    samples.reserve(size_t(seconds * 1100) + 16);
    const auto start = Steady::now();
    auto next = start;
    while (next - start <= length && !interruptSignal()) {
        std::this_thread::sleep_until(next);
        samples.push_back(sampleClock(player));
        next += 1ms;
    }

    if (interruptSignal()) {
        player.StopMusic();
        return reportInterruption("MEASURE");
    }
    ClockStats stats;
    summarizeClockSamples(samples, &stats);
    const WaveTiming timing = player.deviceTiming();
    stats.driver = player.driverName();
    stats.bufferFrames = timing.bufferFrames;
    stats.latencyFrames = timing.latencyFrames;
    player.StopMusic();

    if (!(stats.rate > 0.0)) {
        std::fprintf(stderr, "AUDIO: the clock stood still for the %.3g s it was measured (driver %s)\n", seconds,
                     stats.driver.c_str());
        return 1;
    }
    std::fputs(formatClockTable(stats, seconds).c_str(), stdout);
    std::fflush(stdout);
    if (!jsonFile.empty() && !writeReportFile(jsonFile, formatClockJson(stats), "MEASURE"))
        return 1;
    return 0;
}
