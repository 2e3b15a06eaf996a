// The editor's Curves panel in the real player on a private X server, on a
// copy of the invitation's show file: the ClipNode chosen from the panel's
// list, Ctrl and a click on its curves add a key to the track there, and the
// panel's Save writes the show file with that key and every other byte as
// it was; the running show takes the edit at once (it reads back).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "editor/curves_panel.h"
#include "gl/app/private_x.h"
#include "project/embedded_project.h"
#include "project/show_text.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kAnimation = 18;  // the invitation's ClipNode

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CurvesShow : public PrivateX {};

TEST_F(CurvesShow, ACtrlClickAddsAKeyAndSaveWritesItInPlace)
{
    ASSERT_TRUE(onPath("xdotool"));
    const fs::path dir = freshTestDir("curves-show");
    const std::string original(embeddedProjectSource());
    std::ofstream(dir / "show.vxshow", std::ios::binary) << original;
    startServer(1280, 1024);
    const std::string command = "cd '" + dir.string() + "' && exec '" + kVantorix + "' --project '" +
                                (dir / "show.vxshow").string() +
                                "' --mode 1024x768 --windowed --scale 0.25 --edit --verbose";
    ChildProcess show({"sh", "-c", command},
                      env({"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
                           "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}));
    const std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    pressKey(window.c_str(), "space");
    ASSERT_TRUE(show.waitForErr("KEYS: paused at")) << show.err();

    // In the panel's first place: its node list below the title bar, the
    // one ClipNode first in it, the curves below the buttons.
    const PanelPlace& p = kCurvesPanelPlace;
    // (A double click does too, but llvmpipe's frames may come slower than
    // its two clicks.)
    auto click = [&](int x, int y, bool ctrl = false) {
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (ctrl)
            xdotool({"keydown", "ctrl"});
        xdotool({"click", "1"});
        if (ctrl)
            xdotool({"keyup", "ctrl"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    const int left = int(p.x) + 90, top = int(p.y);
    click(left, top + 28);
    click(left, top + 52);
    click(int(p.x + p.width / 3), top + 200, true);
    click(int(p.x) + 113, top + 59);  // Save

    // The saved file: the invitation's, with a third key in the first
    // clip's first track.
    ProjectDesc saved;
    std::string error;
    ASSERT_TRUE(waitUntil([&] { return fileText(dir / "show.vxshow") != original; }, 60)) << show.err();
    ASSERT_TRUE(readShowText(fileText(dir / "show.vxshow"), saved, &error)) << error;
    EXPECT_EQ(saved.nodes[kAnimation].clips[0].tracks[0].keys.size(), 3u);
    ProjectDesc before;
    ASSERT_TRUE(readShowText(original, before, &error)) << error;
    saved.nodes[kAnimation].clips[0].tracks[0].keys.erase(saved.nodes[kAnimation].clips[0].tracks[0].keys.begin() + 1);
    EXPECT_EQ(writeShowText(saved), writeShowText(before)) << "more than the key changed";
    EXPECT_FALSE(fs::exists(dir / "show.vxshow.bak")) << "not written in place";

    pressKey(window.c_str(), "Escape");
    EXPECT_EQ(0, show.wait(60)) << show.err();
}

}  // namespace
