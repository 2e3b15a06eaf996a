// The editor's Curves and Text panels in the real player on a private X
// server, on a copy of the invitation's show file, driven by the mouse and
// keys: a key added on a ClipNode's curves and a TextNode's page typed into
// are saved by the panel's Save into the show file in place, nothing else of
// it changed; a page the check refuses is shown as the error, and the last
// good text (typed a letter at a time, the longest that was good) is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "editor/curves_panel.h"
#include "editor/preview_panel.h"
#include "editor/text_panel.h"
#include "gl/app/private_x.h"
#include "project/embedded_project.h"
#include "project/show_text.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kAnimation = 18;  // the invitation's ClipNode
constexpr int32_t kRow1 = 10;       // its TextNode "text-row-1"

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DocumentPanels : public PrivateX {
protected:
    void SetUp() override
    {
        dir_ = freshTestDir("document-panels");
        std::ofstream(dir_ / "show.vxshow", std::ios::binary) << original_;
        startServer(1280, 1024);
        const std::string command = "cd '" + dir_.string() + "' && exec '" + kVantorix + "' --project '" +
                                    (dir_ / "show.vxshow").string() +
                                    "' --mode 1024x768 --windowed --scale 0.25 --edit --verbose";
        show_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c", command},
            env({"HOME=" + (dir_ / "home").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                 "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}));
        window_ = waitForWindow("Vantorix", *show_);
        ASSERT_FALSE(window_.empty()) << show_->err();
        pressKey(window_, "space");
        ASSERT_TRUE(show_->waitForErr("KEYS: paused at")) << show_->err();
    }
    void TearDown() override
    {
        if (show_ && show_->running()) {
            pressKey(window_, "Escape");
            EXPECT_EQ(0, show_->wait(60)) << show_->err();
        }
    }
    // A click (with Ctrl held, if asked) at a place of the window, then time
    // for the frames it brings.
    void click(int x, int y, bool ctrl = false) const
    {
        xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (ctrl)
            xdotool({"keydown", "ctrl"});
        xdotool({"click", "1"});
        if (ctrl)
            xdotool({"keyup", "ctrl"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    bool fileChanges(const std::string& from) const
    {
        return waitUntil([&] { return fileText(dir_ / "show.vxshow") != from; }, 60);
    }

    const std::string original_{embeddedProjectSource()};
    fs::path dir_;
    std::unique_ptr<ChildProcess> show_;
    std::string window_;
};

// Ctrl and a click add the key (a double click does too, but llvmpipe's
// frames may come slower than its two clicks).
TEST_F(DocumentPanels, AKeyAddedOnTheCurvesIsSavedInPlace)
{
    // In the panel's first place: its node list below the title bar, the
    // one ClipNode first in it, the curves below the buttons.
    const PanelPlace& p = kCurvesPanelPlace;
    const int left = int(p.x) + 90, top = int(p.y);
    click(left, top + 28);
    click(left, top + 52);
    click(int(p.x + p.width / 3), top + 200, true);
    click(int(p.x) + 113, top + 59);  // Save

    ASSERT_TRUE(fileChanges(original_)) << show_->err();
    ProjectDesc saved, before;
    std::string error;
    ASSERT_TRUE(readShowText(fileText(dir_ / "show.vxshow"), saved, &error)) << error;
    ASSERT_TRUE(readShowText(original_, before, &error)) << error;
    auto& keys = saved.nodes[kAnimation].clips[0].tracks[0].keys;
    ASSERT_EQ(keys.size(), 3u);
    keys.erase(keys.begin() + 1);
    EXPECT_EQ(writeShowText(saved), writeShowText(before)) << "more than the key changed";
    EXPECT_FALSE(fs::exists(dir_ / "show.vxshow.bak")) << "not written in place";
}

TEST_F(DocumentPanels, APageTypedIsCheckedAndSavedInPlace)
{
    const PanelPlace& p = kTextPanelPlace;
    const int left = int(p.x) + 100, top = int(p.y);
    click(left, top + 28);  // the node list: text-row-1 first
    click(left, top + 52);
    click(left, top + 76);  // its first page's field
    xdotool({"key", "End"});
    xdotool({"type", "--delay", "150", "!"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(int(p.x) + 112, top + 52);  // Save
    ASSERT_TRUE(fileChanges(original_)) << show_->err();
    const std::string typed = fileText(dir_ / "show.vxshow");
    std::string expected = original_;
    expected.replace(expected.find("\"DEAR CODERS,\""), 14, "\"DEAR CODERS,!\"");
    EXPECT_TRUE(typed == expected) << "more than the page changed";

    // A page too long for its place: refused, said in the panel (in its
    // red), and not saved; the last good text stays the show's.
    click(left, top + 76);
    xdotool({"key", "End"});
    xdotool({"type", "--delay", "60", " AND ALL MAKERS OF THINGS"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Screenshot s = screenshot(window_, (dir_ / "shot.xwd").string());
    int red = 0;
    for (int y = top; y < top + int(p.height) && y < s.height(); ++y)
        for (int x = int(p.x); x < int(p.x + p.width) && x < s.width(); ++x) {
            const Rgb c = s.at(x, y);
            red += c.r > 200 && c.g < 130 && c.b < 130;
        }
    EXPECT_GT(red, 20) << "no refusal in the panel";
    // Typed a letter at a time, the page was good up to some letter: that
    // text is the show's and the one saved, never the refused whole.
    click(int(p.x) + 112, top + 52);  // Save
    ASSERT_TRUE(fileChanges(typed)) << show_->err();
    ProjectDesc saved;
    std::string error;
    ASSERT_TRUE(readShowText(fileText(dir_ / "show.vxshow"), saved, &error)) << error;
    const std::optional<std::vector<TextPage>> pages = nodePages(saved.nodes[kRow1]);
    ASSERT_TRUE(pages);
    const std::string kept = (*pages)[0].text;
    const std::string refused = "DEAR CODERS,! AND ALL MAKERS OF THINGS";
    EXPECT_EQ(kept.rfind("DEAR CODERS,! AND", 0), 0u) << kept;
    EXPECT_LT(kept.size(), refused.size()) << "the refused page was saved: " << kept;
    EXPECT_EQ(refused.rfind(kept, 0), 0u) << kept;
}

}  // namespace

namespace {

// The scene's texture (node 3, the first in the Preview panel's list) drawn
// in the panel: its bright grid lines where, before, the panel was dark;
// and with Solo over the whole picture.
TEST_F(DocumentPanels, ThePreviewShowsTheSelectedNodesTexture)
{
    const PanelPlace& p = kPreviewPanelPlace;
    auto bright = [&] {
        const Screenshot s = screenshot(window_, (dir_ / "shot.xwd").string());
        int n = 0;
        for (int y = int(p.y) + 60; y < int(p.y + p.height) && y < s.height(); ++y)
            for (int x = int(p.x); x < int(p.x + p.width) && x < s.width(); ++x) {
                const Rgb c = s.at(x, y);
                n += std::max({c.r, c.g, c.b}) > 120;
            }
        return n;
    };
    EXPECT_LT(bright(), 50) << "the panel shows a picture before a node is chosen";
    click(int(p.x) + 90, int(p.y) + 28);
    click(int(p.x) + 90, int(p.y) + 52);
    EXPECT_TRUE(waitUntil([&] { return bright() > 2000; }, 60, std::chrono::milliseconds(300)))
        << "the scene's texture is not in the panel: " << show_->err();

    // Solo (the box beside the texture's line): the picture right of the
    // panels (the Graph panel's reaches x 960) is the texture's, not the
    // show's (graded) frame, until it is unticked. The texture, 480 x 203,
    // fills the 1024 pixels' width, rows 167 to 600; the screen's columns
    // 965 to 1020 are the texture's 0.942 to 0.996, which the panel's own
    // picture of it (334 pixels wide from x 568, rows from y 473) shows at
    // columns 883 to 901.
    auto mean = [&](int x0, int x1, int y0, int y1) {
        const Screenshot s = screenshot(window_, (dir_ / "shot.xwd").string());
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = y0; y < y1 && y < s.height(); ++y)
            for (int x = x0; x < x1 && x < s.width(); ++x, ++n) {
                const Rgb c = s.at(x, y);
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
        return std::array<double, 3>{sum[0] / std::max(n, 1), sum[1] / std::max(n, 1), sum[2] / std::max(n, 1)};
    };
    auto soloShown = [&] {
        const std::array<double, 3> picture = mean(965, 1020, 170, 600), texture = mean(883, 901, 474, 612);
        return std::abs(picture[0] - texture[0]) + std::abs(picture[1] - texture[1]) +
                   std::abs(picture[2] - texture[2]) < 30.0;
    };
    ASSERT_FALSE(soloShown()) << "the show's frame looks like the raw texture here: nothing to tell apart";
    const int soloX = int(p.x) + 235, soloY = int(p.y) + 57;
    click(soloX, soloY);
    EXPECT_TRUE(waitUntil(soloShown, 60, std::chrono::milliseconds(300)))
        << "solo did not show the texture over the picture";
    click(soloX, soloY);
    EXPECT_TRUE(waitUntil([&] { return !soloShown(); }, 60, std::chrono::milliseconds(300)))
        << "unticked, the texture stayed over the picture";
}

}  // namespace
