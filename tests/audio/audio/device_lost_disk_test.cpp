// A real SDL device that goes away mid-show. SDL's disk driver gives up its
// device (and reports it removed) when a write to its file fails, so a file
// size limit on the process pulls the plug after a second of sound.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/music_loader.h"
#include "audio/music_player.h"
#include "disk_stream.h"
#include "unit/audio/ogg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// Files this process writes may not grow beyond `bytes` while it lives;
// a write past the limit fails instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ok_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(DeviceLostOnDisk, TheShowCarriesOnSilentlyOnTheSystemClock)
{
    disk_stream::DiskMusic music;
    ASSERT_TRUE(disk_stream::prepareDiskMusic("device_lost_disk", &music));
    const fs::path& out = music.out;
    const MusicBuffer& expected = music.expected;

    // About a second of sound (stereo, 16 bit), after the fixtures are made.
    constexpr rlim_t kLimitBytes = 44100 * 4;
    testing::internal::CaptureStderr();
    {
        FileSizeLimit limit(kLimitBytes);
        ASSERT_TRUE(limit.ok());
        MusicPlayer player;
        ASSERT_TRUE(player.start(music.options()));
        ASSERT_TRUE(player.waitUntilPrimed(kWaitDeadline));
        player.restart();

        // Read the clock as a frame loop would, through the loss and 1.5 s on.
        uint32_t last = 0;
        uint32_t afterLoss = 0;
        Steady::time_point lossSeenAt{}, afterLossAt{};
        const auto start = Steady::now();
        while (Steady::now() - start < 4s) {
            const uint32_t now = player.clock().framesPlayed();
            ASSERT_GE(now, last) << "the clock went backwards";
            ASSERT_LT(now - last, 44100u / 2) << "the clock jumped";
            last = now;
            std::error_code ec;
            if (lossSeenAt == Steady::time_point{} && fs::file_size(out, ec) >= kLimitBytes)
                lossSeenAt = Steady::now();
            if (lossSeenAt != Steady::time_point{} && afterLossAt == Steady::time_point{}
                && Steady::now() - lossSeenAt >= 200ms) {
                afterLoss = now;
                afterLossAt = Steady::now();
            }
            if (afterLossAt != Steady::time_point{} && Steady::now() - afterLossAt >= 1s)
                break;
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_NE(afterLossAt, Steady::time_point{}) << "the device file never reached its limit";
        const double rate = (last - afterLoss) / std::chrono::duration<double>(Steady::now() - afterLossAt).count();
        EXPECT_GT(rate, 44100 * 0.75) << "the show did not carry on after the device went away";
        EXPECT_LT(rate, 44100 * 1.25);
        EXPECT_TRUE(player.StopMusic());
    }
    // SDL's own lines about the disk driver aside, one warning says what happened.
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> ours;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("CRITICAL: ", 0) != 0)
            ours.push_back(line);
    ASSERT_EQ(ours.size(), 1u) << err;
    EXPECT_EQ(ours[0].rfind("AUDIO: sound device lost: SDL reports the audio device removed (driver disk); ", 0), 0u)
        << err;

    // What was heard up to the loss was the music, unbroken.
    uint64_t soundFrames = 0;
    EXPECT_TRUE(disk_stream::isPlayedStream(disk_stream::readSamples(out), expected, &soundFrames));
    EXPECT_GT(soundFrames, uint64_t(expected.totalFrames)) << "the limit cut in before the loop";
}

}  // namespace
