// The editor's Time line panel in the real player on a private X server. The
// show clears the screen to its own time (red = seconds / 20, and green =
// seconds / 200 past that), so a pixel of the picture tells the time it shows. A drag on the waveform seeks picture
// and music as the arrow keys do (the same "seek to" line, the picture at
// that time); the section A-B, set with the panel's keys at the play head,
// holds the picture between A and B over ten seconds of play, and once
// cleared the show plays on past B.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "editor/timeline_panel.h"
#include "gl/app/private_x.h"
#include "test_dir.h"
#include "unit/audio/ogg_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// A point of the picture that no panel covers.
constexpr int kProbeX = 980, kProbeY = 720;

const char* const kTimeShow = R"({
  "format": "vantorix-show",
  "version": 1,
  "endTime": 99999,
  "root": "screen",
  "nodes": [
    {"name": "time", "kind": "TimeNode", "inputs": [], "outputs": ["float"]},
    {"name": "red", "kind": "MultiplyNode",
     "inputs": [{"type": "float", "from": "time", "output": 0}, {"type": "float", "value": 0.025}],
     "outputs": ["float"]},
    {"name": "green", "kind": "MultiplyNode",
     "inputs": [{"type": "float", "from": "time", "output": 0}, {"type": "float", "value": 0.0025}],
     "outputs": ["float"]},
    {"name": "screen", "kind": "ClearNode",
     "inputs": [
       {"type": "float", "from": "red", "output": 0},
       {"type": "float", "from": "green", "output": 0},
       {"type": "float", "value": 0},
       {"type": "int", "value": 0},
       {"type": "framebuffer", "source": -31337, "value": 0},
       {"type": "int", "value": 1920},
       {"type": "int", "value": 810}
     ],
     "outputs": [{"type": "framebuffer", "passThrough": 4}, {"type": "int", "passThrough": 5},
                 {"type": "int", "passThrough": 6}]}
  ]
}
)";

// The seconds the picture shows, from its red (a level is 0.078 s) up to
// 19.5 s, from its green (0.78 s) past that.
double shownSeconds(const Screenshot& s)
{
    const Rgb c = s.at(kProbeX, kProbeY);
    return c.r < 250 ? c.r / 255.0 * 20.0 : c.g / 255.0 * 200.0;
}
double level(double seconds)
{
    return seconds < 19.5 ? 20.0 / 255.0 : 200.0 / 255.0;
}

// The times of every "KEYS: seek to T s" line (the keys') and "EDITOR: seek
// to T s" (the panel's), in order.
std::vector<double> seeks(const std::string& err)
{
    std::vector<double> out;
    const std::regex line("(?:KEYS|EDITOR): seek to ([0-9.]+) s");
    for (auto m = std::sregex_iterator(err.begin(), err.end(), line); m != std::sregex_iterator(); ++m)
        out.push_back(std::stod((*m)[1].str()));
    return out;
}

class TimelineShow : public PrivateX {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onPath("xwd")) << "xwd is missing (scripts/deps.sh test installs x11-apps)";
        dir_ = freshTestDir("timeline-show");
        std::ofstream(dir_ / "time.vxshow") << kTimeShow;
        startServer(1280, 1024);
        const std::string command = "cd '" + dir_.string() + "' && exec '" + kVantorix + "' --project '" +
                                    (dir_ / "time.vxshow").string() +
                                    "' --mode 1024x768 --windowed --scale 0.25 --edit --verbose";
        show_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c", command},
            env({"HOME=" + (dir_ / "home").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                 "XDG_DATA_HOME=" + (dir_ / "data").string(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}));
        window_ = waitForWindow("Vantorix", *show_);
        ASSERT_FALSE(window_.empty()) << show_->err();
    }
    void TearDown() override
    {
        if (show_ && show_->running()) {
            pressKey(window_, "Escape");
            EXPECT_EQ(0, show_->wait(60)) << show_->err();
        }
    }
    Screenshot shot() const { return screenshot(window_, (dir_ / "shot.xwd").string()); }
    // Waits for the picture to show `seconds` (within a level and a half).
    bool showsTime(double seconds) const
    {
        return waitUntil([&] { return std::abs(shownSeconds(shot()) - seconds) <= 1.5 * level(seconds); }, 60,
                         std::chrono::milliseconds(200));
    }
    // Waits for the number of seek lines to reach `count`.
    bool seeksReach(size_t count) const
    {
        return waitUntil([&] { return seeks(show_->err()).size() >= count || !show_->running(); }, 60) &&
               seeks(show_->err()).size() >= count;
    }
    void key(const char* name) const { pressKey(window_, name); }

    fs::path dir_;
    std::unique_ptr<ChildProcess> show_;
    std::string window_;
};

TEST_F(TimelineShow, ScrubbingSeeksAsTheArrowKeysDo)
{
    key("space");
    ASSERT_TRUE(show_->waitForErr("KEYS: paused at")) << show_->err();
    key("Home");
    ASSERT_TRUE(seeksReach(1)) << show_->err();
    ASSERT_TRUE(showsTime(0.0)) << show_->err();

    // A drag along the waveform, in the panel's track.
    const PanelPlace& p = kTimelinePanelPlace;
    const int y = int(p.y + p.height) - 40;
    xdotool({"mousemove", "--window", window_, "60", std::to_string(y)});
    xdotool({"mousedown", "1"});
    for (int x : {80, 100, 120, 140}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(seeksReach(6)) << show_->err();
    std::vector<double> times = seeks(show_->err());
    const std::vector<double> dragged(times.begin() + 1, times.end());
    EXPECT_TRUE(std::is_sorted(dragged.begin(), dragged.end())) << show_->err();
    EXPECT_GT(dragged.back(), dragged.front() + 1.0) << show_->err();
    // The picture at the scrubbed time, music and all: paused, it stands.
    EXPECT_TRUE(showsTime(dragged.back())) << "scrubbed to " << dragged.back() << " s: " << show_->err();

    // The arrow key goes on from there, as from any seek.
    key("Right");
    ASSERT_TRUE(seeksReach(times.size() + 1)) << show_->err();
    times = seeks(show_->err());
    EXPECT_NEAR(times.back(), dragged.back() + 5.0, 0.011) << show_->err();
    EXPECT_TRUE(showsTime(times.back())) << show_->err();
}

TEST_F(TimelineShow, TheSectionHoldsThePictureBetweenAAndB)
{
    key("space");
    ASSERT_TRUE(show_->waitForErr("KEYS: paused at")) << show_->err();
    key("Home");
    key("Right");
    ASSERT_TRUE(seeksReach(2)) << show_->err();
    ASSERT_TRUE(showsTime(5.0)) << show_->err();
    // The panel's keys act while the pointer is over it.
    const PanelPlace& p = kTimelinePanelPlace;
    xdotool({"mousemove", "--window", window_, std::to_string(int(p.x) + 200), std::to_string(int(p.y + p.height) - 40)});
    key("a");
    key("Right");
    ASSERT_TRUE(seeksReach(3)) << show_->err();
    ASSERT_TRUE(showsTime(10.0)) << show_->err();
    key("b");
    ASSERT_TRUE(show_->waitForErr("EDITOR: loop 5.000 to 10.000 s")) << show_->err();
    // Set at B, the loop starts at A.
    ASSERT_TRUE(showsTime(5.0)) << show_->err();

    key("space");
    ASSERT_TRUE(show_->waitForErr("KEYS: playing at")) << show_->err();
    double lowest = 1e9, highest = -1e9, last = -1.0;
    int jumpsBack = 0, readings = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const double t = shownSeconds(shot());
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
        if (last >= 0 && t < last - 1.0)
            ++jumpsBack;
        last = t;
        ++readings;
    }
    EXPECT_GT(readings, 10);
    EXPECT_GE(lowest, 5.0 - 1.5 * level(5.0)) << "the picture left the section before A";
    EXPECT_LE(highest, 10.0 + 1.5 * level(10.0)) << "the picture left the section past B";
    EXPECT_GE(jumpsBack, 1) << "the picture never went back from B to A";
    EXPECT_GT(highest - lowest, 3.0) << "the picture did not play through the section";

    // Cleared, the show plays on past B.
    key("c");
    ASSERT_TRUE(show_->waitForErr("EDITOR: loop 0.000 to 0.000 s")) << show_->err();
    EXPECT_TRUE(waitUntil([&] { return shownSeconds(shot()) > 11.0; }, 60, std::chrono::milliseconds(200)))
        << show_->err();
}

}  // namespace
