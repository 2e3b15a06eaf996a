// --watch under a private X server: the show follows its --project file
// while it plays and while it is paused. A save through a temporary file and
// a rename shows at once; a broken save keeps the last good show running
// with the error in a panel over the picture; the next good save recovers. The music (SDL's disk driver)
// is the played stream from its first frame to the end, unbroken by the
// reloads. The edits make the root the screen's clear, so the picture is one
// colour that a screenshot (xwd) reads without doubt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/music_loader.h"
#include "audio/audio/disk_stream.h"
#include "gl/app/private_x.h"
#include "gl/app/xwd_screenshot.h"
#include "project/embedded_project.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "unit/audio/ogg_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 360;  // letterbox: 270 rows of picture, 45 of bar below
constexpr int kBarTop = 360 - 45;

class WatchShow : public PrivateX {
protected:
    void SetUp() override
    {
        dir_ = fixtures::freshTestDir("watch-show");
        ASSERT_TRUE(fixtures::makeOgg(dir_ / "intro.ogg", 66150, 2, 44100, "square 300"));
        ASSERT_TRUE(fixtures::makeOgg(dir_ / "loop.ogg", 88200, 2, 44100, "sine 440"));
        std::string error;
        ASSERT_TRUE(LoadMusic((dir_ / "intro.ogg").string(), (dir_ / "loop.ogg").string(), music_, error)) << error;
        ASSERT_TRUE(exportShowFile(embeddedProjectBlob(), (dir_ / "show.vxshow").string(), &error)) << error;
        std::ifstream in(dir_ / "show.vxshow");
        exported_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The exported show with the screen's clear as the root, in one colour.
    std::string solid(const char* red, const char* green, const char* blue) const
    {
        std::string s = exported_;
        const std::string root = "\"root\": \"final-composite\",", black = R"({"type": "float", "value": 0},
       {"type": "float", "value": 0},
       {"type": "float", "value": 0},)";
        s.replace(s.find(root), root.size(), "\"root\": \"screen\",");
        s.replace(s.find(black), black.size(),
                  std::string(R"({"type": "float", "value": )") + red + R"(},
       {"type": "float", "value": )" + green + R"(},
       {"type": "float", "value": )" + blue + "},");
        return s;
    }
    // A save as editors make it: a temporary file renamed over the old one.
    void saveThroughRename(const std::string& text) const
    {
        std::ofstream(dir_ / ".show.vxshow.swp") << text;
        fs::rename(dir_ / ".show.vxshow.swp", dir_ / "show.vxshow");
    }
    void saveInPlace(const std::string& text) const { std::ofstream(dir_ / "show.vxshow", std::ios::trunc) << text; }

    Screenshot shot(const std::string& window) const
    {
        const fs::path file = dir_ / "shot.xwd";
        runProcess({"sh", "-c", "xwd -silent -id " + window + " > '" + file.string() + "'"}, env(), 20);
        Screenshot s;
        EXPECT_TRUE(s.read(fixtures::readBytes(file)));
        return s;
    }
    // Bright pixels in the bar under the picture (the overlay's text).
    static int barText(const Screenshot& s)
    {
        int lit = 0;
        for (int y = kBarTop; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                lit += s.at(x, y).r > 128 && s.at(x, y).g > 128 && s.at(x, y).b > 128;
        return lit;
    }
    // Waits (a minute at most) for `ok` to hold on a screenshot of the window.
    template <typename F>
    bool waitForPicture(const std::string& window, F ok) const
    {
        return waitUntil([&] { return ok(shot(window)); }, 60, std::chrono::milliseconds(200));
    }

    // Frames of sound the disk driver has written so far.
    uint64_t soundSoFar(const fs::path& audio) const
    {
        uint64_t frames = 0;
        (void)disk_stream::isPlayedStream(disk_stream::readSamples(audio), music_, &frames);
        return frames;
    }

    fs::path dir_;
    MusicBuffer music_;
    std::string exported_;
};

bool near(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) < 8 && std::abs(c.g - g) < 8 && std::abs(c.b - b) < 8;
}

// White pixels over the picture (the error panel's text).
int panelText(const Screenshot& s)
{
    int lit = 0;
    for (int y = 0; y < kBarTop; ++y)
        for (int x = 0; x < s.width(); ++x)
            lit += s.at(x, y).r > 200 && s.at(x, y).g > 200 && s.at(x, y).b > 200;
    return lit;
}

TEST_F(WatchShow, FollowsTheProjectFileWhileTheMusicPlaysOn)
{
    ASSERT_TRUE(onPath("xwd")) << "xwd is missing (scripts/deps.sh test installs x11-apps)";
    startServer(1024, 768);
    const fs::path audio = dir_ / "audio.raw";
    ChildProcess show({"sh", "-c",
                       "cd '" + dir_.string() + "' && exec '" + kVantorix +
                           "' --project show.vxshow --watch --mode 640x360 --windowed --scale 0.25"},
                      env({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()}));
    const std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    ASSERT_TRUE(show.waitForErr("WATCH: following show.vxshow\n")) << show.err();
    const uint64_t heardBeforeTheSaves = soundSoFar(audio);

    saveThroughRename(solid("1", "0", "0"));
    EXPECT_TRUE(waitForPicture(window, [](const Screenshot& s) { return near(s.at(kWidth / 2, 100), 255, 0, 0); }))
        << show.err();
    EXPECT_NE(std::string::npos, show.err().find("WATCH: show.vxshow reloaded at")) << show.err();

    // A broken save: the red show goes on, the error stands in the panel
    // over the picture (dark red under it, the picture's red above).
    std::string broken = solid("0", "0", "1");
    broken.replace(broken.find("\"MultiplyNode\""), 14, "\"MulNode\"");
    saveInPlace(broken);
    EXPECT_TRUE(waitForPicture(window, [](const Screenshot& s) { return panelText(s) > 50; })) << show.err();
    EXPECT_TRUE(near(shot(window).at(kWidth / 2, 60), 255, 0, 0));
    EXPECT_NE(std::string::npos, show.err().find("WATCH: PROJECT: show.vxshow: node 27: unknown kind \"MulNode\""))
        << show.err();
    EXPECT_TRUE(show.running());

    // The next good save: blue, and the bar clear again.
    saveThroughRename(solid("0", "0", "1"));
    EXPECT_TRUE(waitForPicture(window, [](const Screenshot& s) {
        return near(s.at(kWidth / 2, 100), 0, 0, 255) && panelText(s) == 0 && barText(s) == 0;
    })) << show.err();
    // Let half a second more play after the last reload, however fast the
    // reloads went, so the sound is seen to go on past them.
    const uint64_t heardAtTheLastSave = soundSoFar(audio);
    waitUntil([&] { return soundSoFar(audio) >= heardAtTheLastSave + 22050; }, 60, std::chrono::milliseconds(100));

    pressKey(window, "Escape");
    ASSERT_EQ(0, show.wait(60)) << show.err();
    uint64_t frames = 0;
    EXPECT_TRUE(disk_stream::isPlayedStream(disk_stream::readSamples(audio), music_, &frames));
    EXPECT_GT(heardAtTheLastSave, heardBeforeTheSaves) << "the music played while the show reloaded";
    EXPECT_GE(frames, heardAtTheLastSave + 22050) << "the music played on after the last reload";
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Paused, as a maker tweaking a colour is: a save shows at once, and so does
// a bad save's error, whole, in the panel over the picture, once on stderr.
TEST_F(WatchShow, APausedShowTakesSavesAndShowsErrorsAtOnce)
{
    ASSERT_TRUE(onPath("xwd")) << "xwd is missing (scripts/deps.sh test installs x11-apps)";
    startServer(1024, 768);
    ChildProcess show({"sh", "-c",
                       "cd '" + dir_.string() + "' && exec '" + kVantorix +
                           "' --project show.vxshow --watch --mode 640x360 --windowed --scale 0.25 --silent --verbose"},
                      env());
    const std::string window = waitForWindow("Vantorix", show);
    ASSERT_FALSE(window.empty()) << show.err();
    ASSERT_TRUE(show.waitForErr("WATCH: following show.vxshow\n")) << show.err();
    pressKey(window, "space");
    // The saves come once the pause is taken.
    ASSERT_TRUE(show.waitForErr("KEYS: paused")) << show.err();

    saveThroughRename(solid("0", "1", "0"));
    EXPECT_TRUE(waitForPicture(window, [](const Screenshot& s) { return near(s.at(kWidth / 2, 100), 0, 255, 0); }))
        << show.err();

    std::string broken = solid("0", "0", "1");
    broken.replace(broken.find("\"MultiplyNode\""), 14, "\"MulNode\"");
    saveInPlace(broken);
    EXPECT_TRUE(waitForPicture(window, [](const Screenshot& s) { return panelText(s) > 100; })) << show.err();
    EXPECT_NE(std::string::npos, show.err().find("WATCH: PROJECT: show.vxshow: node 27: unknown kind \"MulNode\""))
        << show.err();
    EXPECT_EQ(1u, count(show.err(), "unknown kind \"MulNode\"")) << "once on stderr: " << show.err();

    saveThroughRename(solid("0", "0", "1"));
    EXPECT_TRUE(waitForPicture(window, [](const Screenshot& s) {
        return near(s.at(kWidth / 2, 100), 0, 0, 255) && panelText(s) == 0;
    })) << show.err();
    EXPECT_NE(std::string::npos, show.err().find("KEYS: paused")) << show.err();
    EXPECT_EQ(std::string::npos, show.err().find("KEYS: playing")) << "it stayed paused: " << show.err();
    pressKey(window, "Escape");
    EXPECT_EQ(0, show.wait(60)) << show.err();
}

}  // namespace
