// The show's editor in the real player on a private X server: --edit opens
// it over the picture, F2 opens and closes it in any show and leaves the
// show's frame as it was, a key typed into one of its fields does not reach
// the show, and the panels' places are kept under the configuration folder,
// never in the working directory. The show is the invitation with the
// screen's clear as its root: one colour, every frame the same, so a
// screenshot (xwd) of the closed editor can be compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/problems_panel.h"
#include "editor/curves_panel.h"
#include "editor/preview_panel.h"
#include "editor/text_panel.h"
#include "editor/timeline_panel.h"
#include "gl/app/private_x.h"
#include "gl/app/xwd_screenshot.h"
#include "project/embedded_project.h"
#include "project/show_export.h"
#include "test_dir.h"
#include "unit/audio/ogg_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 480, kHeight = 270;

class EditorShow : public PrivateX {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onPath("xwd")) << "xwd is missing (scripts/deps.sh test installs x11-apps)";
        dir_ = freshTestDir("editor-show");
        std::string error;
        ASSERT_TRUE(exportShowFile(embeddedProjectBlob(), (dir_ / "show.vxshow").string(), &error)) << error;
        std::ifstream in(dir_ / "show.vxshow");
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The screen's clear as the root, in a colour of its own.
        const std::string root = "\"root\": \"final-composite\",", black = R"({"type": "float", "value": 0},
       {"type": "float", "value": 0},
       {"type": "float", "value": 0},)";
        ASSERT_NE(std::string::npos, s.find(root));
        ASSERT_NE(std::string::npos, s.find(black));
        s.replace(s.find(root), root.size(), "\"root\": \"screen\",");
        s.replace(s.find(black), black.size(), R"({"type": "float", "value": 0.2},
       {"type": "float", "value": 0.6},
       {"type": "float", "value": 0.4},)");
        std::ofstream(dir_ / "show.vxshow") << s;
        startServer(1024, 768);
    }

    // The player in `folder` (its working directory, empty) with HOME and
    // the data folder of the test's own; music from the build's folder.
    std::unique_ptr<ChildProcess> start(const fs::path& folder, std::vector<std::string> options,
                                        std::vector<std::string> environment)
    {
        fs::create_directories(folder);
        std::string command = "cd '" + folder.string() + "' && exec '" + kVantorix + "' --project '" +
                              (dir_ / "show.vxshow").string() + "' --mode 480x270 --windowed --scale 0.25";
        for (const std::string& o : options)
            command += " " + o;
        environment.insert(environment.end(), {"XDG_DATA_HOME=" + (dir_ / "data").string(), "SDL_AUDIODRIVER=disk",
                                               "SDL_DISKAUDIOFILE=/dev/null"});
        return std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", command}, env(environment));
    }

    Screenshot shot(const std::string& window) const
    {
        const fs::path file = dir_ / "shot.xwd";
        runProcess({"sh", "-c", "xwd -silent -id " + window + " > '" + file.string() + "'"}, env(), 20);
        Screenshot s;
        EXPECT_TRUE(s.read(fixtures::readBytes(file)));
        return s;
    }
    template <typename F>
    bool waitForPicture(const std::string& window, F ok) const
    {
        return waitUntil([&] { return ok(shot(window)); }, 60, std::chrono::milliseconds(200));
    }
    void click(const std::string& window, int x, int y) const
    {
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        xdotool({"click", "1"});
    }

    fs::path dir_;
};

bool same(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Inside one of the panels' first places (the Time line's reaches past
// this small window's edge).
bool insidePanel(int x, int y)
{
    for (const PanelPlace& p : {kProblemsPanelPlace, kTimelinePanelPlace, kCurvesPanelPlace, kTextPanelPlace,
                                  kPreviewPanelPlace})
        if (x >= int(p.x) && x < int(p.x + p.width) && y >= int(p.y) && y < int(p.y + p.height))
            return true;
    return false;
}

struct Difference {
    int inside = -1, outside = -1;
};

Difference compare(const Screenshot& a, const Screenshot& b)
{
    if (a.width() != kWidth || a.height() != kHeight || b.width() != kWidth || b.height() != kHeight)
        return {};
    Difference d{0, 0};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!same(a.at(x, y), b.at(x, y)))
                ++(insidePanel(x, y) ? d.inside : d.outside);
    return d;
}

// Over the closed frame `closed`: the panels in their places, nothing elsewhere.
bool panelDrawn(const Screenshot& s, const Screenshot& closed)
{
    const Difference d = compare(closed, s);
    const PanelPlace& p = kProblemsPanelPlace;
    return d.outside == 0 && d.inside > int(p.width * p.height) / 2;
}

bool sameFrame(const Screenshot& a, const Screenshot& b)
{
    const Difference d = compare(a, b);
    return d.inside == 0 && d.outside == 0;
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Without --edit, then with it: F2 (or the start) opens the editor over the
// show's frame, F2 closes it and the frame is the show's again, byte for
// byte; the settings file lands under $XDG_CONFIG_HOME, or ~/.config
// without it, and nothing in the working directory.
TEST_F(EditorShow, OpensOverTheShowAndClosesToTheShowsOwnFrame)
{
    Screenshot closed;
    const struct {
        const char* name;
        bool edit;
        bool xdgConfigHome;
    } runs[] = {{"f2", false, false}, {"edit", true, true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const fs::path home = dir_ / run.name / "home", config = dir_ / run.name / "config",
                       work = dir_ / run.name / "work";
        fs::create_directories(home);
        auto show = start(work, run.edit ? std::vector<std::string>{"--edit"} : std::vector<std::string>{},
                          {"HOME=" + home.string(),
                           run.xdgConfigHome ? "XDG_CONFIG_HOME=" + config.string() : "XDG_CONFIG_HOME"});
        const std::string window = waitForWindow("Vantorix", *show);
        ASSERT_FALSE(window.empty()) << show->err();
        if (!run.edit) {
            // The show alone: its colour fills the picture.
            ASSERT_TRUE(waitForPicture(window, [&](const Screenshot& s) {
                const Rgb c = s.at(kWidth / 2, kHeight / 2);
                return std::abs(c.r - 51) < 3 && std::abs(c.g - 153) < 3 && std::abs(c.b - 102) < 3;
            })) << show->err();
            closed = shot(window);
            pressKey(window, "F2");
        }
        ASSERT_EQ(kWidth, closed.width());
        EXPECT_TRUE(waitForPicture(window, [&](const Screenshot& s) { return panelDrawn(s, closed); }))
            << show->err();
        pressKey(window, "F2");
        EXPECT_TRUE(waitForPicture(window, [&](const Screenshot& s) { return sameFrame(s, closed); }))
            << "closed, the editor left a trace: " << show->err();
        pressKey(window, "Escape");
        ASSERT_EQ(0, show->wait(60)) << show->err();

        const fs::path settings = (run.xdgConfigHome ? config : home / ".config") / "vantorix" / "editor.ini";
        EXPECT_NE(std::string::npos, fileText(settings).find("[Window][Problems]")) << settings;
        EXPECT_TRUE(fs::is_empty(work)) << "the editor wrote into the working directory";
        EXPECT_FALSE(fs::exists(dir_ / "imgui.ini"));
    }
}

// A key typed into the Problems panel's filter is the field's: Space types
// a space there (the next letter lands two places on) and the show goes on
// playing; once the field lets go, Space pauses and resumes the show again.
TEST_F(EditorShow, KeysTypedIntoAFieldDoNotReachTheShow)
{
    auto show = start(dir_ / "work", {"--edit", "--verbose"},
                      {"HOME=" + (dir_ / "home").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string()});
    const std::string window = waitForWindow("Vantorix", *show);
    ASSERT_FALSE(window.empty()) << show->err();
    // With nothing of the editor's focused, the show's keys work.
    pressKey(window, "space");
    ASSERT_TRUE(show->waitForErr("KEYS: paused at")) << show->err();

    // The filter field: below the title bar, across the panel.
    const PanelPlace& p = kProblemsPanelPlace;
    const int fieldLeft = int(p.x) + 10, fieldRight = int(p.x + p.width) - 10, fieldY = int(p.y) + 36;
    // The rightmost bright pixel of the field's row band: the text's end
    // (ImGui's own font is monospaced, 7 pixels a character).
    auto textEnd = [&](const Screenshot& s) {
        int end = -1;
        for (int y = fieldY - 6; y <= fieldY + 6; ++y)
            for (int x = fieldLeft; x < fieldRight; ++x) {
                const Rgb c = s.at(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200)
                    end = std::max(end, x);
            }
        return end;
    };
    // Clicked, the field takes the keys: an "x" shows in it.
    click(window, fieldLeft + 40, fieldY);
    int afterX = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({"key", "x"});
            return waitForPicture(window, [&](const Screenshot& s) { return (afterX = textEnd(s)) > fieldLeft; });
        },
        60, std::chrono::milliseconds(200)))
        << show->err();
    const int xs = (afterX - fieldLeft) / 7;
    xdotool({"key", "space"});
    xdotool({"key", "x"});
    EXPECT_TRUE(waitForPicture(window, [&](const Screenshot& s) { return textEnd(s) >= afterX + 14 - 1; }))
        << "the space did not go into the field (" << xs << " x before it)";
    EXPECT_EQ(std::string::npos, show->err().find("KEYS: playing at")) << show->err();

    // A click on the picture lets the field go; Space is the show's again.
    click(window, kWidth - 40, kHeight / 2);
    EXPECT_TRUE(waitUntil(
        [&] {
            xdotool({"key", "space"});
            return show->waitForErr("KEYS: playing at", 2);
        },
        60))
        << show->err();
    pressKey(window, "Escape");
    EXPECT_EQ(0, show->wait(60)) << show->err();
}

}  // namespace
