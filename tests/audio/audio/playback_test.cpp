// End to end on SDL's disk driver: what the device writes to its file must be
// the intro, then the loop again and again, with no gap and no repeat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/music_loader.h"
#include "audio/music_player.h"
#include "audio/audio/disk_stream.h"
#include "unit/audio/ogg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock_ = std::chrono::steady_clock;

struct Part {
    int frames, channels, rate;
    const char* wave;
};

struct PlayCase {
    const char* name;
    Part intro, loop;
    size_t strayBytes = 0;  // appended to both files after their last page
};
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }


const PlayCase kCases[] = {
    {"stereo", {4410, 2, 44100, "square 300"}, {6615, 2, 44100, "sawtooth 500"}},
    {"mono", {3000, 1, 44100, "square 300"}, {5000, 1, 44100, "sawtooth 500"}},
    {"mono intro, stereo loop", {3000, 1, 44100, "square 300"}, {5000, 2, 44100, "sawtooth 500"}},
    {"recorded at 22050 Hz", {2205, 2, 22050, "square 300"}, {4410, 2, 22050, "sawtooth 500"}},
    {"no intro, loop shorter than a block", {0, 2, 44100, "square 300"}, {1500, 2, 44100, "sawtooth 500"}},
    {"stray bytes after both streams", {4410, 2, 44100, "square 300"}, {6615, 2, 44100, "sawtooth 500"}, 37},
};

std::string safeName(std::string name)
{
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class DiskPlayback : public testing::TestWithParam<PlayCase> {};

TEST_P(DiskPlayback, WritesIntroThenLoopWithoutGap)
{
    const PlayCase& c = GetParam();
    const fs::path dir = fixtures::freshDir("disk_" + safeName(c.name));
    const fs::path intro = dir / "intro.ogg", loop = dir / "loop.ogg", out = dir / "out.raw";
    ASSERT_TRUE(fixtures::makeOgg(intro, c.intro.frames, c.intro.channels, c.intro.rate, c.intro.wave));
    ASSERT_TRUE(fixtures::makeOgg(loop, c.loop.frames, c.loop.channels, c.loop.rate, c.loop.wave));
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", out.c_str(), 1), 0);
    if (c.strayBytes > 0) {
        fixtures::appendBytes(intro, std::vector<unsigned char>(c.strayBytes, 0x5a));
        fixtures::appendBytes(loop, std::vector<unsigned char>(c.strayBytes, 0x5a));
    }

    MusicBuffer expected;
    std::string error;
    ASSERT_TRUE(LoadMusic(intro.string(), loop.string(), expected, error)) << error;
    const size_t channels = size_t(expected.channelCount);

    {
        MusicPlayer player;
        MusicOptions options;
        options.introPath = intro.string();
        options.loopPath = loop.string();
        testing::internal::CaptureStderr();
        const bool started = player.start(options);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << err;
        // One warning per file with stray bytes, naming it.
        const std::string warning = std::to_string(c.strayBytes) + " bytes after the end of the Ogg stream ignored";
        size_t warnings = 0;
        for (size_t at = err.find(warning); at != std::string::npos; at = err.find(warning, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.strayBytes > 0 ? 2u : 0u) << err;
        ASSERT_TRUE(player.waitUntilPrimed(kWaitDeadline));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(player.clock().framesPlayed(), 0u) << "nothing plays before the restart";

        player.restart();
        const auto start = Clock_::now();
        uint32_t last = 0;
        uint32_t at300 = 0, at1100 = 0;
        Clock_::time_point t300, t1100;
        while (Clock_::now() - start < 1200ms) {
            const uint32_t now = player.clock().framesPlayed();
            ASSERT_GE(now, last) << "the clock went backwards";
            last = now;
            const auto t = Clock_::now();
            if (at300 == 0 && t - start >= 300ms) { at300 = now; t300 = t; }
            if (at1100 == 0 && t - start >= 1100ms) { at1100 = now; t1100 = t; }
            std::this_thread::sleep_for(5ms);
        }
        // Sound time runs at 44100 frames per second of wall time, whatever
        // rate the files record (generous bounds: the machine is shared).
        const double seconds = std::chrono::duration<double>(t1100 - t300).count();
        const double rate = (at1100 - at300) / seconds;
        EXPECT_GT(rate, 44100 * 0.75);
        EXPECT_LT(rate, 44100 * 1.25);
        EXPECT_TRUE(player.StopMusic());
    }

    // The file holds silence while the device was held, then the music.
    const std::vector<int16_t> written = disk_stream::readSamples(out);
    ASSERT_EQ(written.size() % channels, 0u);
    uint64_t soundFrames = 0;
    EXPECT_TRUE(disk_stream::isPlayedStream(written, expected, &soundFrames));
    const uint64_t loopFrames = uint64_t(expected.totalFrames - expected.introFrames);
    EXPECT_GE(soundFrames, uint64_t(expected.introFrames) + 3 * loopFrames) << "fewer than three loop passes";
}

INSTANTIATE_TEST_SUITE_P(Music, DiskPlayback, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PlayCase>& info) { return safeName(info.param.name); });

// Plays in silent mode for about a second: the clock keeps real time and the
// disk driver (the test's default) writes nothing.
// The music's clock runs in real time on the silent device: asked for
// (--silent), or in place of a sound device that cannot be had. `out` is
// where the disk driver would write (a missing folder: it cannot open).
void expectSilentRealTime(const std::string& name, bool askForSilence = true, const std::string& out = "out.raw")
{
    const fs::path dir = fixtures::freshDir(name);
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 2000));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 5000));
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", (dir / out).c_str(), 1), 0);

    MusicPlayer player;
    MusicOptions options;
    options.introPath = (dir / "intro.ogg").string();
    options.loopPath = (dir / "loop.ogg").string();
    options.silent = askForSilence;
    ASSERT_TRUE(player.start(options));
    ASSERT_TRUE(player.waitUntilPrimed(kWaitDeadline));
    EXPECT_EQ(player.clock().framesPlayed(), 0u);
    player.restart();
    std::this_thread::sleep_for(300ms);
    const uint32_t a = player.clock().framesPlayed();
    const auto ta = Clock_::now();
    std::this_thread::sleep_for(800ms);
    const uint32_t b = player.clock().framesPlayed();
    const double rate = (b - a) / std::chrono::duration<double>(Clock_::now() - ta).count();
    EXPECT_GT(rate, 44100 * 0.75);
    EXPECT_LT(rate, 44100 * 1.25);
    EXPECT_TRUE(player.StopMusic());
    EXPECT_FALSE(fs::exists(dir / out)) << "the silent device must not use the disk driver";
}

TEST(SilentPlayback, KeepsRealTimeWithoutWritingSound)
{
    expectSilentRealTime("silent");
}

TEST(SilentPlayback, SwitchesAudioThatAlreadyRunsOnAnotherDriver)
{
    std::string error;
    // SDL audio now runs on the disk driver (nothing opened).
    std::unique_ptr<WaveOut> other = CreateSdlWaveOut(false, error);
    ASSERT_TRUE(other) << error;
    expectSilentRealTime("silent_switch");
}

// Without a sound device the show plays on in real time, silently, as a
// video player shows its picture; one line says so.
TEST(NoSoundDevice, PlaysOnSilentlyInRealTimeAfterOneLine)
{
    const std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    struct Case {
        const char* name;
        const char* driver;
        const char* diskFile;
    } cases[] = {
        // The disk driver cannot create its file, so no device opens.
        {"no_device", "disk", "missing-dir/out.raw"},
        // SDL's audio does not start at all.
        {"no_driver", "no-such-driver", "out.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(setenv("SDL_AUDIODRIVER", c.driver, 1), 0);
        testing::internal::CaptureStderr();
        expectSilentRealTime(c.name, false, c.diskFile);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("AUDIO: no sound device: ", 0), 0u) << err;
        EXPECT_NE(err.find("; the show plays on silently, in real time\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
