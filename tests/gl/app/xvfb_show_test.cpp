// The vantorix executable on a private X server (Xvfb): the mode list, the
// dialog, the window, Escape, closing the window, and the refusal of an
// OpenGL below 4.3. Each test starts its own server, so the screen size (the
// only display mode Xvfb offers) is the test's choice. Keys are sent with
// xdotool; the close request is the window manager's WM_DELETE_WINDOW.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "gl/app/private_x.h"
#include "gl/app/xwd_screenshot.h"
#include "platform/mode_choice.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

namespace {

// Bound for a show to end once told to, or for a program to run to its end.
constexpr double kEndSeconds = 60;

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(PrivateX, ListModesPrintsTheDisplaysModes)
{
    startServer(1280, 1024);
    ProcessResult r = runProcess({kVantorix, "--list-modes"}, env(), kEndSeconds);
    EXPECT_EQ(0, r.status) << r.err;
    // As --mode takes it: each line can be given back.
    EXPECT_EQ(std::vector<std::string>{"1280x1024"}, splitLines(r.out));
    for (const std::string& line : splitLines(r.out)) {
        const ParsedCommandLine parsed = parseCommandLine({"--mode", line});
        EXPECT_TRUE(parsed.ok) << line << ": " << parsed.error;
    }
}

TEST_F(PrivateX, DisplayWithoutA32BitModeIsAnError)
{
    startServer(800, 600, 16);
    for (std::vector<std::string> args : {std::vector<std::string>{kVantorix, "--list-modes"},
                                          std::vector<std::string>{kVantorix}}) {
        ProcessResult r = runProcess(args, env(), kEndSeconds);
        EXPECT_NE(0, r.status.value_or(0)) << args.size();
        std::vector<std::string> lines = splitLines(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::string::npos, lines.back().find("VIDEO: display 0 offers no 32-bit mode")) << r.err;
        EXPECT_EQ("", r.out);
    }
}

// --mode asks for what the display cannot show: a fullscreen mode it does
// not offer (it would be swapped for another) or a window larger than the
// screen (it would be cropped). Refused with one line, before any window.
TEST_F(PrivateX, ModesTheDisplayCannotShowAreRefused)
{
    startServer(1024, 768);
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--mode", "800x600"}, "VIDEO: display 0 does not offer 800x600 (it offers 1024x768; see --list-modes)"},
        {{"--mode", "1280x720", "--windowed"}, "VIDEO: a 1280x720 window does not fit on the 1024x768 screen"},
        {{"--mode", "1024x769", "--windowed"}, "VIDEO: a 1024x769 window does not fit on the 1024x768 screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {kVantorix};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = runProcess(args, env(), kEndSeconds);
        EXPECT_EQ(2, r.status.value_or(-1)) << r.err;
        std::vector<std::string> lines = splitLines(r.err);
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_EQ(0u, lines[0].rfind(c.said, 0)) << lines[0];
    }
}

// No sound device at all: one AUDIO: line and nothing of ALSA's own, and
// the show plays on in real time, silently.
TEST_F(PrivateX, WithoutASoundDeviceTheShowPlaysOnAfterOneLine)
{
    startServer(1024, 768);
    const std::string noConfig = std::string(VX_TEST_DATA_DIR) + "/no-alsa-devices.conf";
    std::ofstream(noConfig) << "# no PCM defined\n";
    const std::vector<std::string> noSound = {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + noConfig};
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        // Targets of the window's size: the first frame, drawn before the
        // music starts, then takes milliseconds, not seconds.
        std::vector<std::string> args = {kVantorix, "--mode", "320x240", "--windowed", "--scale", "screen"};
        if (verbose)
            args.push_back("--verbose");
        ChildProcess show(args, env(noSound));
        std::string window = waitForWindow("Vantorix", show);
        ASSERT_FALSE(window.empty()) << show.err();
        // Quiet, it is seen to play on for a while; verbose, its clock is
        // seen to run: Space until it pauses past 0, resumed between tries
        // (the clock starts after the first frame, which a loaded machine
        // takes a while over).
        double held = -1;
        if (!verbose)
            std::this_thread::sleep_for(std::chrono::seconds(2));
        else
            waitUntil(
                [&] {
                    const size_t pauses = count(show.err(), "KEYS: paused at");
                    pressKey(window, "space");
                    if (!waitUntil([&] { return count(show.err(), "KEYS: paused at") > pauses || !show.running(); }))
                        return true;
                    std::smatch m;
                    const std::string err = show.err();
                    const std::string last = err.substr(err.rfind("KEYS: paused at"));
                    if (std::regex_search(last, m, std::regex("^KEYS: paused at ([0-9]+\\.[0-9]+) s")))
                        held = std::stod(m[1]);
                    if (held > 0 || !show.running())
                        return true;
                    const size_t plays = count(show.err(), "KEYS: playing at");
                    pressKey(window, "space");
                    return !waitUntil([&] { return count(show.err(), "KEYS: playing at") > plays; });
                },
                60, std::chrono::milliseconds(500));
        pressKey(window, "Escape");
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
        const std::string err = show.err();
        std::vector<std::string> audio;
        for (const std::string& line : splitLines(err))
            if (line.rfind("AUDIO: no sound device: ", 0) == 0)
                audio.push_back(line);
        ASSERT_EQ(1u, audio.size()) << err;
        EXPECT_NE(std::string::npos, audio[0].find("; the show plays on silently, in real time")) << err;
        EXPECT_EQ(std::string::npos, err.find("ALSA lib")) << err;
        if (!verbose) {
            EXPECT_EQ(1u, splitLines(err).size()) << err;
            continue;
        }
        // --verbose shows the library's own lines, tagged, and the clock ran.
        EXPECT_NE(std::string::npos, err.find("AUDIO: ALSA: ")) << err;
        EXPECT_GT(held, 0.0) << "the clock did not run: " << err;
    }
}

// No music anywhere the program looks: the AUDIO: line on standard error,
// and the same line on the picture (white text on the panel over the
// picture's foot) for a few seconds, then the picture alone.
TEST_F(PrivateX, WithoutMusicTheShowSaysSoOnThePictureForAWhile)
{
    ASSERT_TRUE(onPath("xwd")) << "xwd is missing (scripts/deps.sh test installs x11-apps)";
    startServer(640, 480);
    // A copy of the program away from the build's music, started in an
    // empty folder that is also its user data folder.
    const std::filesystem::path dir = fixtures::freshTestDir("no-music");
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::copy_file(kVantorix, dir / "bin" / "vantorix");
    ChildProcess show({"sh", "-c",
                       "cd '" + (dir / "empty").string() + "' && exec ../bin/vantorix --mode 320x240 --windowed "
                       "--scale screen"},
                      env({"XDG_DATA_HOME=" + (dir / "empty").string()}));
    const std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    // White over the picture: the grid at 0 s is a dark yellow, the panel
    // dark red.
    auto text = [&] {
        const Screenshot s = screenshot(window, dir / "shot.xwd");
        int lit = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                lit += s.at(x, y).r > 200 && s.at(x, y).g > 200 && s.at(x, y).b > 200;
        return lit;
    };
    // The line comes once the bar (white too) is done and the show begins.
    const std::string said = "AUDIO: \"intro.ogg\": not found; playing without music, the show stays at its first "
                             "moment\n";
    ASSERT_TRUE(show.waitForErr(said)) << show.err();
    EXPECT_TRUE(waitUntil([&] { return text() > 50 || !show.running(); }, 60, kPoll))
        << "no line on the picture: " << show.err();
    EXPECT_TRUE(waitUntil([&] { return text() == 0 || !show.running(); }, 60, kPoll))
        << "the line stays on the picture";
    EXPECT_TRUE(show.running()) << show.err();
    pressKey(window, "Escape");
    EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
}

// Both dialogs: GTK's, and the one the program draws in a window of its
// own where GTK 3 is missing (VANTORIX_NO_GTK=1 makes it do as if).
const struct DialogKind {
    const char* name;
    std::vector<std::string> env;
} kDialogs[] = {{"GTK", {"VANTORIX_NO_GTK"}}, {"its own window", {"VANTORIX_NO_GTK=1"}}};

// Started from a folder of its own (the program and its music) with a home
// of its own, the show writes nothing: not beside itself, not in the
// working directory, not under the home's configuration, data or cache
// folders. The libraries' own caches (fontconfig's, the GL driver's) are
// theirs, and Mesa's is turned off here; so is the sound server's client
// state (PulseAudio keeps a cookie under the home where a server runs): the
// sound goes to SDL's disk driver.
TEST_F(PrivateX, TheShowWritesNothing)
{
    startServer(1920, 1080);  // preselected: Enter starts the show
    const std::filesystem::path dir = fixtures::freshTestDir("writes-nothing");
    std::filesystem::create_directories(dir / "show" / "music");
    std::filesystem::create_directories(dir / "home");
    std::filesystem::copy_file(kVantorix, dir / "show" / "vantorix");
    for (const char* file : {"intro.ogg", "loop.ogg"})
        std::filesystem::copy_file(std::string(VX_BINARY_DIR) + "/music/" + file, dir / "show" / "music" / file);
    const auto listing = [](const std::filesystem::path& root) {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            const std::string path = std::filesystem::relative(e.path(), root).string();
            if (path.find("fontconfig") == std::string::npos)
                files.push_back(path);
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<std::string> before = listing(dir);
    for (const DialogKind& kind : kDialogs) {
        SCOPED_TRACE(kind.name);
        std::vector<std::string> extra = kind.env;
        extra.insert(extra.end(), {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                   "XDG_CACHE_HOME", "MESA_SHADER_CACHE_DISABLE=true",
                                   "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
        ChildProcess show({"sh", "-c", "cd '" + (dir / "show").string() + "' && exec ./vantorix --windowed"},
                          env(extra));
        const std::string dialog = waitForWindow("Choose!", show);
        ASSERT_FALSE(dialog.empty()) << show.err();
        pressKey(dialog, "Return");
        const std::string window = waitForWindow("Vantorix", show);
        ASSERT_FALSE(window.empty()) << show.err();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        pressKey(window, "Escape");
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
        EXPECT_EQ(before, listing(dir));
    }
}

TEST_F(PrivateX, WindowedShowEndsOnEscape)
{
    startServer(1024, 768);
    ChildProcess show({kVantorix, "--mode", "640x480", "--windowed"}, env());
    std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    EXPECT_EQ("640x480", geometry(window));
    pressKey(window, "Escape");
    EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
    // A metric-compatible face is not worth a line at every start.
    EXPECT_EQ(std::string::npos, show.err().find("FONT:")) << show.err();
}

TEST_F(PrivateX, FullscreenShowEndsOnEscape)
{
    startServer(800, 600);
    ChildProcess show({kVantorix, "--mode", "800x600", "--verbose"}, env());
    std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    EXPECT_EQ("800x600", geometry(window));
    pressKey(window, "Escape");
    EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
    // --verbose names the face and the frame pacing asked for.
    EXPECT_NE(std::string::npos, show.err().find("FONT: \"Arial\" is ")) << show.err();
    EXPECT_NE(std::string::npos, show.err().find("VIDEO: swap interval ")) << show.err();
}

TEST_F(PrivateX, KeysReachTheShow)
{
    startServer(1024, 768);
    // --verbose reports each key's effect, at the time of the picture on
    // screen: with --av-offset 10000 that is ten seconds behind the music
    // put at 20 s. The music (a pair in the user's data folder) plays a
    // little before the first key, however long a loaded machine takes to
    // deliver it: the picture's time is told from the music's by the
    // offset, as long as that stays under ten seconds, and the seek counts
    // from wherever the pause held the show.
    const auto data = fixtures::freshDir("keys-show");
    const auto music = data / "vantorix" / "music";
    std::filesystem::create_directories(music);
    ASSERT_TRUE(fixtures::makeOgg(music / "intro.ogg", 44100));
    ASSERT_TRUE(fixtures::makeOgg(music / "loop.ogg", 88200, 2, 44100, "sine 440"));
    ChildProcess show({kVantorix, "--mode", "320x240", "--windowed", "--verbose", "--start", "20", "--av-offset",
                       "10000"},
                      env({"XDG_DATA_HOME=" + data.string(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}));
    std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    pressKey(window, "space");
    pressKey(window, "Right");
    pressKey(window, "Tab");
    // Escape while the show still starts would end it there and then,
    // before the keys that wait: it goes once they were taken.
    EXPECT_TRUE(show.waitForErr("KEYS: seek to")) << show.err();
    pressKey(window, "Escape");  // ends a paused show as well
    EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
    const std::string err = show.err();
    std::smatch held;
    ASSERT_TRUE(std::regex_search(err, held, std::regex("KEYS: paused at ([0-9]+\\.[0-9]+) s \\(--av-offset 10000 ms\\)")))
        << err;
    EXPECT_GE(std::stod(held[1]), 10.0) << "not the picture's time: " << err;
    EXPECT_LT(std::stod(held[1]), 20.0) << "not the picture's time: " << err;
    char seekLine[96];
    std::snprintf(seekLine, sizeof seekLine, "KEYS: seek to %.2f s (--av-offset 10000 ms)", std::stod(held[1]) + 5.0);
    const size_t paused = static_cast<size_t>(held.position(0));
    const size_t seek = err.find(seekLine);
    EXPECT_NE(std::string::npos, seek) << seekLine << " in " << err;
    EXPECT_LT(paused, seek) << "keys handled out of order";
}

TEST_F(PrivateX, ClosingTheWindowEndsTheProcess)
{
    startServer(1024, 768);
    ChildProcess show({kVantorix, "--mode", "320x240", "--windowed"}, env());
    std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    requestClose(window);
    EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
}

// SIGINT or SIGTERM from outside ends the show as Escape does, with status 0
// (SDL turns both into a quit; the loop ends and the show closes in order).
TEST_F(PrivateX, SignalsEndTheShowAsEscapeDoes)
{
    startServer(1024, 768);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ChildProcess show({kVantorix, "--mode", "320x240", "--windowed"}, env());
        std::string window = waitForWindow("Vantorix", show);
        ASSERT_FALSE(window.empty()) << show.err();
        kill(show.pid(), signal);
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
    }
}

TEST_F(PrivateX, DialogEscapeCancelsWithStatus0)
{
    startServer(1920, 1080);
    for (const DialogKind& kind : kDialogs) {
        SCOPED_TRACE(kind.name);
        ChildProcess show({kVantorix}, env(kind.env));
        std::string dialog = waitForWindow("Choose!", show);
        ASSERT_FALSE(dialog.empty()) << show.err();
        pressKey(dialog, "Escape");
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
        EXPECT_EQ("", show.err());
    }
}

TEST_F(PrivateX, DialogEnterStartsTheShowAtThePreselectedMode)
{
    startServer(1920, 1080);
    for (const DialogKind& kind : kDialogs) {
        SCOPED_TRACE(kind.name);
        ChildProcess show({kVantorix, "--windowed"}, env(kind.env));
        std::string dialog = waitForWindow("Choose!", show);
        ASSERT_FALSE(dialog.empty()) << show.err();
        pressKey(dialog, "Return");
        std::string window = waitForWindow("Vantorix", show);
        ASSERT_FALSE(window.empty()) << show.err();
        EXPECT_EQ("1920x1080", geometry(window));
        pressKey(window, "Escape");
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
    }
}

TEST_F(PrivateX, DialogWithNothingSelectedIgnoresEnter)
{
    startServer(1280, 1024);  // no 1920-wide mode: nothing is preselected
    for (const DialogKind& kind : kDialogs) {
        SCOPED_TRACE(kind.name);
        ChildProcess show({kVantorix}, env(kind.env));
        std::string dialog = waitForWindow("Choose!", show);
        ASSERT_FALSE(dialog.empty()) << show.err();
        pressKey(dialog, "Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(show.running());
        EXPECT_EQ(dialog, waitForWindow("Choose!", show));
        pressKey(dialog, "Escape");
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
    }
}

// The program's own dialog: the choice's title, hint, list and buttons
// drawn in it, a mode picked with the keys or the mouse, "Argh." and the
// close box ending the run with status 0.
TEST_F(PrivateX, OwnDialogPicksWithKeysAndMouse)
{
    ASSERT_TRUE(onPath("xwd")) << "xwd is missing (scripts/deps.sh test installs x11-apps)";
    startServer(1280, 1024);  // nothing preselected
    const ModeChoiceLayout l = layOutModeChoice(1);
    const auto click = [&](const std::string& window, const ChoiceRect& r, int times = 1) {
        xdotool({"mousemove", "--window", window, std::to_string(r.x + r.width / 2),
                 std::to_string(r.y + r.height / 2)});
        xdotool({"click", "--repeat", std::to_string(times), "--delay", "80", "1"});
    };
    const std::string shotFile = (fixtures::freshTestDir("own-dialog") / "dialog.xwd").string();
    const struct {
        const char* name;
        std::function<void(const std::string&)> pick;
        bool starts;
    } cases[] = {
        {"Down, Enter", [&](const std::string& d) { pressKey(d, "Down"); pressKey(d, "Return"); }, true},
        {"Tab to Argh., Enter", [&](const std::string& d) { pressKey(d, "Tab"); pressKey(d, "Return"); }, false},
        {"a click on the row, then on Go!", [&](const std::string& d) { click(d, l.row(0)); click(d, l.go); }, true},
        {"a double click on the row", [&](const std::string& d) { click(d, l.row(0), 2); }, true},
        {"Go! with nothing selected, then Argh.", [&](const std::string& d) { click(d, l.go); click(d, l.argh); },
         false},
        {"the close box", [&](const std::string& d) { requestClose(d); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess show({kVantorix, "--windowed"}, env({"VANTORIX_NO_GTK=1"}));
        const std::string dialog = waitForWindow("Choose!", show);
        ASSERT_FALSE(dialog.empty()) << show.err();
        EXPECT_EQ(std::to_string(l.width) + "x" + std::to_string(l.height), geometry(dialog));
        // Drawn: light text on the hint's line, the row and "Argh.", "Go!"
        // greyed (nothing is selected), and the row not highlighted.
        const auto lit = [](const Screenshot& s, const ChoiceRect& r, int above = 180, int below = 256) {
            int n = 0;
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    const Rgb p = s.at(x, y);
                    n += p.r > above && p.g > above && p.b > above && p.r < below;
                }
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return lit(screenshot(dialog, shotFile), l.hint) > 20 || !show.running(); }))
            << show.err();
        const Screenshot drawn = screenshot(dialog, shotFile);
        EXPECT_GT(lit(drawn, l.row(0)), 20) << "no label in the list";
        EXPECT_GT(lit(drawn, l.go, 100, 160), 10) << "no greyed \"Go!\"";
        EXPECT_EQ(0, lit(drawn, l.go)) << "\"Go!\" lit with nothing selected";
        EXPECT_GT(lit(drawn, l.argh), 10) << "no \"Argh.\"";
        const Rgb row = drawn.at(l.row(0).x + 2, l.row(0).y + 2);
        EXPECT_LT(row.b, 100) << "a row highlighted with nothing selected";

        c.pick(dialog);
        if (c.starts) {
            const std::string window = waitForWindow("Vantorix", show);
            ASSERT_FALSE(window.empty()) << show.err();
            EXPECT_EQ("1280x1024", geometry(window));
            pressKey(window, "Escape");
        }
        EXPECT_EQ(0, show.wait(kEndSeconds)) << show.err();
        EXPECT_EQ("", show.err());
    }
}

TEST_F(PrivateX, OpenGlBelow43IsRefused)
{
    startServer(1024, 768);
    ProcessResult r = runProcess({kVantorix, "--mode", "320x240", "--windowed"},
                                 env({"MESA_GL_VERSION_OVERRIDE=3.3"}), 60);
    EXPECT_EQ(1, r.status);
    std::vector<std::string> lines = splitLines(r.err);
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_EQ(0u, lines[0].rfind("GL: OpenGL 4.3 or later is required", 0)) << lines[0];
}

TEST(OffscreenShow, OpenGlBelow43IsRefused)
{
    // The same refusal on the offscreen driver, no X server involved (the
    // show itself refuses that driver, so an offline mode stands in).
    ProcessResult r = runProcess({kVantorix, "--benchmark", "--mode", "64x48", "--frames", "1"},
                                 {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.3"}, 60);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("GL: OpenGL 4.3 or later is required, the context is 3.3")) << r.err;
}

}  // namespace
