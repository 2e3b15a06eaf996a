// --measure-clock judges the clock it measures: one that never starts, or
// stands still while measured, fails with one line; one that runs in real
// time gets its table.
#include <gtest/gtest.h>

#include <thread>

#include "offline/measure_clock.h"
#include "unit/audio/fake_wave_out.h"

namespace {

MusicBuffer quietSecond()
{
    MusicBuffer music;
    music.channelCount = 2;
    music.totalFrames = kMusicFramesPerSecond;
    music.samples.assign(size_t(music.totalFrames) * 2, 0);
    return music;
}

struct Measured {
    int status = -1;
    std::string out;
    std::string err;
};

// `whilePrimed` runs on a thread of its own once the device is primed.
Measured measure(std::unique_ptr<WaveOut> device, const std::function<void()>& whilePrimed = {})
{
    Measured m;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::thread helper;
    if (whilePrimed)
        helper = std::thread(whilePrimed);
    m.status = measureClock(quietSecond(), std::move(device), 0.2, "");
    if (helper.joinable())
        helper.join();
    m.err = testing::internal::GetCapturedStderr();
    m.out = testing::internal::GetCapturedStdout();
    return m;
}

TEST(MeasureClock, FailsWithOneLineWhenTheClockDoesNotMove)
{
    struct Case {
        const char* name;
        bool settles;  // the device reports a position, which then stays
        const char* line;
    };
    for (const Case& c : {Case{"never starts", false, "AUDIO: the clock did not start: "},
                          Case{"stands still", true, "AUDIO: the clock stood still for the 0.2 s it was measured"}}) {
        auto device = std::make_unique<FakeWaveOut>();
        FakeWaveOut* fake = device.get();
        std::function<void()> settle;
        if (c.settles)
            settle = [fake] {
                if (fake->waitFor([](const auto& e) { return FakeWaveOut::count(e, FakeWaveOut::Op::Pause) > 0; }))
                    fake->setPosition(5000);
            };
        const Measured m = measure(std::move(device), settle);
        EXPECT_EQ(m.status, 1) << c.name;
        EXPECT_EQ(m.err.rfind(c.line, 0), 0u) << c.name << ": " << m.err;
        EXPECT_EQ(std::count(m.err.begin(), m.err.end(), '\n'), 1) << c.name << ": " << m.err;
        EXPECT_EQ(m.out, "") << c.name;
    }
}

TEST(MeasureClock, ReportsAClockThatRuns)
{
    const Measured m = measure(CreateSilentWaveOut());
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_NE(m.out.find("audio driver           silent"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("rate"), std::string::npos) << m.out;
}

}  // namespace
