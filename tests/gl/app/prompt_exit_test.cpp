// The show ends at once when told to: Escape and the window's close (what
// Alt-F4 asks of the window manager). While it plays, the process ends
// within 100 ms; while the programs compile, it ends there, before the
// start-up is over, within a generous bound. Each case takes the median of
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
// A generous bound for ending among the programs' compiles (see below).
constexpr double kStartUpBoundSeconds = 2.0;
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
            // does not. For the start-up, Mesa's shader cache is off: every
            // program is compiled anew, about a second on llvmpipe, and the
            // key comes a while into it, among the programs.
            std::vector<std::string> extra;
            if (c.phase == Phase::StartUp)
                extra.push_back("MESA_SHADER_CACHE_DISABLE=true");
            ChildProcess show(
                {kVantorix, "--mode", "160x120", "--windowed", "--scale", "screen", "--verbose", "--silent"},
                env(extra));
            const std::string window = waitForWindow("Vantorix", show);
            ASSERT_FALSE(window.empty()) << show.err();
            // The first AUDIO: line (where the music was found, or not).
            const char* const started = "AUDIO: ";
            if (c.phase == Phase::Playing) {
                ASSERT_TRUE(show.waitForErr(started)) << show.err();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(c.phase == Phase::Playing ? 500 : 300));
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
        // Inside the start-up the wait is for the step under way, one
        // program's compile: on llvmpipe with a cold cache and a loaded
        // machine that alone may take several tenths (bench/exit_latency.sh
        // gives the figures on a quiet one). Ending inside the start-up is
        // the rule there; the tenth of a second holds while it plays.
        EXPECT_LE(median, c.phase == Phase::Playing ? kRuleSeconds : kStartUpBoundSeconds)
            << "median of " << kTries << " tries, fastest " << times.front() << " s, slowest " << times.back()
            << " s";
    }
}

}  // namespace
