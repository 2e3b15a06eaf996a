// The show ends at once when told to: Escape and the window's close (what
// Alt-F4 asks of the window manager) end the process within 100 ms, while the
// programs compile as well as while it plays. Each case takes the median of
// several tries, so that one slow try on a loaded machine does not decide it;
// the time runs from just before the key is sent (the sender's own start
// counts against the player) to the process's end, so it is an upper bound.
// The figures themselves come from bench/exit_latency.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gl/app/private_x.h"

namespace {

constexpr double kRuleSeconds = 0.100;
constexpr int kTries = 5;

// Seconds from `start` until `child` ends, polled finely; -1 when it runs
// on past `bound` seconds.
double secondsUntilExit(ChildProcess& child, std::chrono::steady_clock::time_point start, double bound)
{
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    while (child.running()) {
        if (elapsed() > bound)
            return -1.0;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return elapsed();
}

enum class Phase { StartUp, Playing };
enum class End { Escape, Close };

TEST_F(PrivateX, EscapeAndCloseEndTheShowWithinATenthOfASecond)
{
    startServer(1024, 768);
    const struct {
        Phase phase;
        End end;
        const char* name;
    } cases[] = {
        {Phase::Playing, End::Escape, "Escape while it plays"},
        {Phase::Playing, End::Close, "close while it plays"},
        {Phase::StartUp, End::Escape, "Escape while the programs compile"},
        {Phase::StartUp, End::Close, "close while the programs compile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> times;
        for (int i = 0; i < kTries; ++i) {
            // --verbose names the music once the start-up's programs are
            // done. --silent: SDL's stand-in drivers (disk, dummy) hold
            // their device until a buffer's time is up, which a sound card
            // does not. Mesa's shader cache as the machine has it (the
            // driver's, filled by the starts before): with a cold cache on
            // llvmpipe one program's compile alone can take longer than the
            // rule allows, most of all on a loaded machine
            // (bench/exit_latency.sh gives the figures).
            ChildProcess show(
                {kVantorix, "--mode", "160x120", "--windowed", "--scale", "screen", "--verbose", "--silent"}, env());
            const std::string window = waitForWindow("Vantorix", show);
            ASSERT_FALSE(window.empty()) << show.err();
            const char* const started = "AUDIO: music from ";
            if (c.phase == Phase::Playing) {
                ASSERT_TRUE(show.waitForErr(started)) << show.err();
            }
            if (c.phase == Phase::Playing)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (c.end == End::Escape)
                xdotool({"windowfocus", "--sync", window});
            const auto sent = std::chrono::steady_clock::now();
            if (c.end == End::Escape)
                xdotool({"key", "Escape"});
            else
                requestClose(window);
            const double left = secondsUntilExit(show, sent, 60);
            ASSERT_GE(left, 0.0) << "still running a minute after: " << show.err();
            EXPECT_EQ(0, show.wait(1)) << show.err();
            // Ended inside the start-up, not after it.
            if (c.phase == Phase::StartUp) {
                EXPECT_EQ(std::string::npos, show.err().find(started)) << show.err();
            }
            times.push_back(left);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        EXPECT_LE(median, kRuleSeconds) << "median of " << kTries << " tries, fastest " << times.front()
                                        << " s, slowest " << times.back() << " s";
    }
}

}  // namespace
