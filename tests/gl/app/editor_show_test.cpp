// The show's editor in the real player on a private X server: --edit opens
// it over the picture, F2 opens and closes it in any show and leaves the
// show's frame as it was, a key typed into one of its fields does not reach
// the show, and the panels' places are kept under the configuration folder,
// never in the working directory. The show is the invitation with the
// screen's clear as its root: one colour, every frame the same, so a
// screenshot (xwd) of the closed editor can be compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "editor/graph_panel.h"
#include "editor/node_panel.h"
#include "editor/problems_panel.h"
#include "editor/curves_panel.h"
#include "editor/preview_panel.h"
#include "editor/text_panel.h"
#include "editor/timeline_panel.h"
#include "gl/app/private_x.h"
#include "gl/app/x11_pointer.h"
#include "gl/app/xwd_screenshot.h"
#include "project/embedded_project.h"
#include "project/show_export.h"
#include "project/show_file.h"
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
                              (dir_ / "show.vxshow").string() + "' --windowed --scale 0.25";
        if (std::find(options.begin(), options.end(), "--mode") == options.end())
            command += " --mode 480x270";
        for (const std::string& o : options)
            command += " " + o;
        environment.insert(environment.end(), {"XDG_DATA_HOME=" + (dir_ / "data").string(), "SDL_AUDIODRIVER=disk",
                                               "SDL_DISKAUDIOFILE=/dev/null"});
        return std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", command}, env(environment));
    }

    // The window's pixels; false when xwd could not take them (a window
    // being mapped or resized).
    bool tryShot(const std::string& window, Screenshot& s) const
    {
        const fs::path file = dir_ / "shot.xwd";
        runProcess({"sh", "-c", "xwd -silent -id " + window + " > '" + file.string() + "'"}, env(), 20);
        return s.read(fixtures::readBytes(file));
    }
    Screenshot shot(const std::string& window) const
    {
        Screenshot s;
        EXPECT_TRUE(tryShot(window, s));
        return s;
    }
    // Until a picture passes `ok`; pictures xwd could not take are tried again.
    template <typename F>
    bool waitForPicture(const std::string& window, F ok) const
    {
        return waitUntil(
            [&] {
                Screenshot s;
                return tryShot(window, s) && ok(s);
            },
            60, std::chrono::milliseconds(200));
    }
    void click(const std::string& window, int x, int y) const
    {
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        xdotool({"click", "1"});
    }

    // A drag from (x, y) by `steps` of 10 pixels across (left when
    // negative), a frame or more between the moves.
    void drag(const std::string& window, int x, int y, int steps) const
    {
        std::string error;
        const unsigned long id = std::stoul(window);
        ASSERT_TRUE(movePointer(display_, id, x, y, &error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(pressPointer(display_, true, &error)) << error;
        for (int step = 1; step <= std::abs(steps); ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(movePointer(display_, id, x + (steps > 0 ? 10 : -10) * step, y, &error)) << error;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(pressPointer(display_, false, &error)) << error;
    }

    fs::path dir_;
};

size_t countOf(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

bool same(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Inside one of the panels' first places (the Time line's reaches past
// this small window's edge).
bool insidePanel(int x, int y, int screenHeight)
{
    for (const PanelPlace& p : {kProblemsPanelPlace, kNodePanelPlace, kGraphPanelPlace, kTimelinePanelPlace,
                                  kCurvesPanelPlace, kTextPanelPlace, kPreviewPanelPlace}) {
        // A panel placed below the screen ImGui moves up until its title
        // bar shows (its default DisplayWindowPadding, 19 pixels).
        const float top = std::min(p.y, float(screenHeight) - 19.0f);
        if (x >= int(p.x) && x < int(p.x + p.width) && y >= int(top) && y < int(top + p.height))
            return true;
    }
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
                ++(insidePanel(x, y, a.height()) ? d.inside : d.outside);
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
            // The show alone: its colour fills the picture, and the picture
            // has settled (the first frames carry the start-up's progress
            // bar): the same in two shots a moment apart.
            Screenshot last;
            ASSERT_TRUE(waitForPicture(window, [&](const Screenshot& s) {
                if (s.width() != kWidth || s.height() != kHeight)
                    return false;
                const Rgb c = s.at(kWidth / 2, kHeight / 2);
                const bool settled = std::abs(c.r - 51) < 3 && std::abs(c.g - 153) < 3 && std::abs(c.b - 102) < 3 &&
                                     last.width() == kWidth && sameFrame(s, last);
                last = s;
                return settled;
            })) << show->err();
            closed = last;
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

// Ctrl+S: the --project file with nothing edited is left alone, said in one
// line; the show without a file (the invitation) asks for a name in a field
// (show.vxshow in the working directory to start from) and is written under
// it, the export writer's text, which reads back to the invitation itself. Neither asks anything when quitting: nothing is unsaved.
TEST_F(EditorShow, SavingSaysWhatItDidAndAShowWithoutAFileAsksForAName)
{
    const std::vector<std::string> home = {"HOME=" + (dir_ / "home").string(),
                                           "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
    {
        auto show = start(dir_ / "work", {"--edit"}, home);
        const std::string window = waitForWindow("Vantorix", *show);
        ASSERT_FALSE(window.empty()) << show->err();
        const std::string before = fileText(dir_ / "show.vxshow");
        ASSERT_TRUE(waitUntil(
            [&] {
                pressKey(window, "ctrl+s");
                return show->waitForErr("EDITOR: " + (dir_ / "show.vxshow").string() + ": nothing to save", 2);
            },
            60))
            << show->err();
        EXPECT_EQ(before, fileText(dir_ / "show.vxshow"));
        pressKey(window, "Escape");
        ASSERT_EQ(0, show->wait(60)) << show->err();
    }
    const fs::path work = dir_ / "invitation";
    fs::create_directories(work);
    const std::string command = "cd '" + work.string() + "' && exec '" + kVantorix +
                                "' --mode 480x270 --windowed --scale 0.25 --edit";
    std::vector<std::string> environment = home;
    environment.insert(environment.end(), {"XDG_DATA_HOME=" + (dir_ / "data").string(), "SDL_AUDIODRIVER=disk",
                                           "SDL_DISKAUDIOFILE=/dev/null"});
    ChildProcess show({"sh", "-c", command}, env(environment));
    const std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    // The field offers show.vxshow in the working directory; Return takes it
    // (pressed again until the field has the keys, a frame after it opens).
    const fs::path saved = work / "show.vxshow";
    ASSERT_TRUE(waitUntil(
        [&] {
            pressKey(window, "ctrl+s");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            xdotool({"key", "Return"});
            return show.waitForErr("EDITOR: show.vxshow: saved", 3);
        },
        30))
        << show.err();
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(readShowFile(saved.string(), blob, &error)) << error;
    const std::span<const uint8_t> invitation = embeddedProjectBlob();
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), invitation.begin(), invitation.end()))
        << "the saved show is not the invitation";
    pressKey(window, "Escape");
    EXPECT_EQ(0, show.wait(60)) << show.err();
}

// The model through the panels, on a window the panels fit in: a click on
// the screen's clear in the Graph panel's list selects it, a drag on its
// colour's red in the Node panel changes the picture's colour from the next
// frames, one Ctrl+Z puts the whole drag back, Ctrl+Shift+Z brings it again,
// Ctrl+S writes the file with that one value changed and every other byte
// as it was, which --watch does not read back as another program's save.
// Another drag, then another program's save: said, and not overwritten;
// the Problems panel's Reload takes the file as it is now. Edited again,
// Escape asks, a second Escape quits.
TEST_F(EditorShow, AValueDraggedShowsUndoesAndSavesInPlace)
{
    const fs::path file = dir_ / "show.vxshow";
    const std::string original = fileText(file);
    auto show = start(dir_ / "work", {"--edit", "--watch", "--mode", "1024x576"},
                      {"HOME=" + (dir_ / "home").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string()});
    const std::string window = waitForWindow("Vantorix", *show);
    ASSERT_FALSE(window.empty()) << show->err();
    // A point of the picture no panel covers.
    const int px = 1000, py = 100;
    auto colourIs = [&](int r, int g, int b) {
        return [=, this](const Screenshot& s) {
            const Rgb c = s.at(px, py);
            return std::abs(c.r - r) < 3 && std::abs(c.g - g) < 3 && std::abs(c.b - b) < 3;
        };
    };
    ASSERT_TRUE(waitForPicture(window, colourIs(51, 153, 102))) << show->err();

    // The Graph panel's list: its first row is node 0, the screen's clear.
    const PanelPlace& graph = kGraphPanelPlace;
    click(window, int(graph.x) + 60, int(graph.y) + 58);
    // The Node panel's first row: the clear colour, its red field first,
    // right of the inputs' names ("4 framebuffer" the widest, ImGui's font
    // 7 pixels a character).
    const PanelPlace& node = kNodePanelPlace;
    const int rowY = int(node.y) + 72, redX = int(node.x) + 118;
    drag(window, redX, rowY, 10);
    Rgb dragged{};
    ASSERT_TRUE(waitForPicture(window, [&](const Screenshot& s) {
        dragged = s.at(px, py);
        return dragged.r > 51 + 20 && std::abs(dragged.g - 153) < 3 && std::abs(dragged.b - 102) < 3;
    })) << "the drag did not change the picture's red: " << show->err();

    pressKey(window, "ctrl+z");
    EXPECT_TRUE(waitForPicture(window, colourIs(51, 153, 102))) << "one undo did not undo the whole drag";
    pressKey(window, "ctrl+shift+z");
    EXPECT_TRUE(waitForPicture(window, colourIs(dragged.r, dragged.g, dragged.b))) << "the redo did not redo it";

    pressKey(window, "ctrl+s");
    ASSERT_TRUE(show->waitForErr("EDITOR: " + file.string() + ": saved")) << show->err();
    // Only the red's number differs.
    const std::string saved = fileText(file);
    const std::string red = R"({"type": "float", "value": 0.2},)";
    const size_t at = original.find(red);
    ASSERT_NE(std::string::npos, at);
    const size_t number = at + red.find("0.2");
    ASSERT_EQ(original.substr(0, number), saved.substr(0, number));
    const size_t end = saved.find('}', number);
    ASSERT_NE(std::string::npos, end);
    EXPECT_EQ(original.substr(number + 3), saved.substr(end)) << saved;
    const double value = std::stod(saved.substr(number, end - number));
    EXPECT_NEAR(value * 255.0, dragged.r, 3.0) << saved.substr(number, end - number);

    // Another drag, unsaved; then another program saves the file.
    drag(window, redX, rowY, -5);
    ASSERT_TRUE(waitForPicture(window, [&](const Screenshot& s) { return s.at(px, py).r < dragged.r - 10; }))
        << show->err();
    const std::string outside = "// Saved by another editor.\n" + original;
    std::ofstream(file, std::ios::binary) << outside;
    ASSERT_TRUE(show->waitForErr("changed on disk under unsaved edits")) << show->err();
    // The Problems panel's Reload, under its filter and the line that says
    // so: the file as it is now, in the picture too.
    const PanelPlace& problems = kProblemsPanelPlace;
    click(window, int(problems.x) + 28, int(problems.y) + 71);
    ASSERT_TRUE(show->waitForErr(file.string() + ": reloaded, the edits dropped")) << show->err();
    EXPECT_TRUE(waitForPicture(window, colourIs(51, 153, 102))) << show->err();
    // Edited again, unsaved.
    drag(window, redX, rowY, 5);
    ASSERT_TRUE(waitForPicture(window, [&](const Screenshot& s) { return s.at(px, py).r > 51 + 10; }))
        << show->err();
    pressKey(window, "Escape");
    ASSERT_TRUE(show->waitForErr("EDITOR: the show has unsaved edits: Escape again quits")) << show->err();
    EXPECT_TRUE(show->running()) << "the first Escape quit";
    pressKey(window, "Escape");
    ASSERT_EQ(0, show->wait(60)) << show->err();
    EXPECT_EQ(outside, fileText(file)) << "another program's save was overwritten";
    // The player's own save was not read back; the other program's was.
    const std::string err = show->err();
    EXPECT_EQ(1u, countOf(err, "WATCH: " + file.string() + " reloaded")) << err;
}

}  // namespace
