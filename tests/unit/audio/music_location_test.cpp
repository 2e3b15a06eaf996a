// The music lookup: which places are searched for a given environment, and
// which pair is taken from which files, half pairs included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "audio/music_location.h"
#include "platform/process.h"
#include "unit/audio/ogg_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Runs the test in `dir`, and goes back afterwards.
class ScopedWorkingDirectory {
public:
    // The old directory is saved in the initialiser list, before the body changes the current one;
    // the other way round there would be nothing to go back to.
    explicit ScopedWorkingDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    // Also runs when an ASSERT leaves the test early, so later tests and the next table case
    // resolve their relative paths from the original directory.
    ~ScopedWorkingDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

// Rewinds first because the writer left the stream at its end, and because a stream that was just
// written needs a repositioning call before it may be read.
std::string readAll(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    // `c` is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

// Captures what reportMusicLocation prints by giving it a temporary file as its output. The text
// must be read before fclose, which also deletes the file.
std::string report(const MusicLocation& location, bool verbose)
{
    std::FILE* out = std::tmpfile();
    reportMusicLocation(location, verbose, out);
    std::string text = readAll(out);
    std::fclose(out);
    return text;
}

struct PlacesCase {
    const char* name;
    // nullopt stands for a variable that is not set, "" for one that is set but empty; the table
    // has a case for each.
    std::optional<std::string> xdgDataHome, home;
    fs::path executable;
    std::vector<fs::path> dirs;  // expected, after the working directory's empty one
};

// Feeds made-up environments straight to musicPlaces, so neither the real variables nor the disk
// matter and none of the paths has to exist.
TEST(MusicPlaces, FollowTheXdgRulesThenTheExecutable)
{
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so the code below is still compiled on Windows but does
    // not run there.
    GTEST_SKIP() << "the cases are Linux paths (on Windows \"/data\" is not absolute)";
#endif
    // An absolute XDG_DATA_HOME gives the data folder; an unset, empty or relative one falls back
    // to .local/share under the home. With the executable /opt/vx/bin/vantorix the other two are
    // /opt/vx/share/vantorix/music and /opt/vx/bin/music. A source that is missing drops its
    // places and leaves no empty entry: without an executable only the data folder remains.
    const std::vector<PlacesCase> cases = {
        {"XDG_DATA_HOME set", "/data", "/home/u", "/opt/vx/bin/vantorix",
         {"/data/vantorix/music", "/opt/vx/share/vantorix/music", "/opt/vx/bin/music"}},
        {"XDG_DATA_HOME unset", std::nullopt, "/home/u", "/usr/bin/vantorix",
         {"/home/u/.local/share/vantorix/music", "/usr/share/vantorix/music", "/usr/bin/music"}},
        {"XDG_DATA_HOME empty", "", "/home/u", "/usr/bin/vantorix",
         {"/home/u/.local/share/vantorix/music", "/usr/share/vantorix/music", "/usr/bin/music"}},
        {"relative XDG_DATA_HOME is ignored", "rel/data", "/home/u", "/usr/bin/vantorix",
         {"/home/u/.local/share/vantorix/music", "/usr/share/vantorix/music", "/usr/bin/music"}},
        {"trailing slashes", "/data/", "/home/u/", "/tmp/unpacked/usr/bin/vantorix",
         {"/data/vantorix/music", "/tmp/unpacked/usr/share/vantorix/music", "/tmp/unpacked/usr/bin/music"}},
        {"no home and no XDG", std::nullopt, std::nullopt, "/usr/bin/vantorix", {"/usr/share/vantorix/music", "/usr/bin/music"}},
        {"executable unknown", "/data", "/home/u", "", {"/data/vantorix/music"}},
    };
    for (const PlacesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MusicPlace> places = musicPlaces({c.xdgDataHome, c.home, c.executable, {}});
        // One more than the table lists, for the working directory. It has to be an ASSERT because
        // the loop below indexes places up to this size.
        ASSERT_EQ(places.size(), c.dirs.size() + 1);
        EXPECT_EQ(places[0].dir, fs::path()) << "the working directory comes first, as relative paths";
        for (size_t i = 0; i < c.dirs.size(); ++i)
            EXPECT_EQ(places[i + 1].dir, c.dirs[i]);
    }
}

TEST(MusicPlaces, ProcessEnvironmentNamesThisExecutableAndAHome)
{
    const MusicEnvironment e = processMusicEnvironment();
    // stem() drops the .exe that Windows adds. The name is that of the test program, so renaming
    // its build target means changing this line too.
    EXPECT_EQ(e.executable.stem(), "test_unit_audio");
    EXPECT_TRUE(e.executable.is_absolute());
    const std::vector<MusicPlace> places = musicPlaces(e);
    EXPECT_EQ(places.back().dir, e.executable.parent_path() / "music") << "beside the program, last";

#ifdef _WIN32
    // Windows keeps no XDG data folders, whatever XDG_DATA_HOME says: the
    // working directory, then the program's two places.
    _putenv_s("XDG_DATA_HOME", "C:\\xdg");
    // Read between setting and clearing the variable; on Windows an empty value removes it, so
    // later tests do not see it.
    const MusicEnvironment set = processMusicEnvironment();
    _putenv_s("XDG_DATA_HOME", "");
    EXPECT_FALSE(set.home.has_value());
    EXPECT_FALSE(set.xdgDataHome.has_value());
    const std::vector<MusicPlace> windowsPlaces = musicPlaces(set);
    ASSERT_EQ(3u, windowsPlaces.size());
    EXPECT_EQ("the working directory", windowsPlaces[0].name);
    // The first parent_path() drops the file name, the second the folder the program is in.
    EXPECT_EQ(set.executable.parent_path().parent_path() / "share" / "vantorix" / "music", windowsPlaces[1].dir);
#else
    // Without $HOME the user database still gives one.
    const char* home = std::getenv("HOME");
    // Copied into a string because the pointer from getenv need not stay valid once the
    // environment changes. nullopt remembers that HOME was not set, so that it is not created
    // afterwards.
    const std::optional<std::string> saved = home ? std::optional<std::string>(home) : std::nullopt;
    unsetenv("HOME");
    const MusicEnvironment noHome = processMusicEnvironment();
    if (saved)
        setenv("HOME", saved->c_str(), 1);
    // Checked only after HOME is back: a failing ASSERT returns at once and would leave the
    // variable unset for the tests that follow.
    ASSERT_TRUE(noHome.home.has_value());
    EXPECT_TRUE(fs::path(*noHome.home).is_absolute()) << *noHome.home;
#endif
}

// The words --help gives name this system's places, each once, in the
// order they are searched (Linux: four, Windows: three).
TEST(MusicPlaces, TheirWordsNameThisSystemsPlacesInOrder)
{
    const std::vector<MusicPlace> places = musicPlaces(processMusicEnvironment());
    const std::string text = musicPlacesText(keepsXdgDataFolders());
    // The separator is a wchar_t on Windows, hence the cast to build a narrow string.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    // Maps a place's name to the phrase the help text must use for it. The loop below looks up the
    // places that exist here, so the entry for the user's data folder simply goes unused on
    // Windows.
    const std::vector<std::pair<std::string, std::string>> words = {
        {"the working directory", "from the working directory"},
        {"the user's data folder", "$XDG_DATA_HOME" + sep + "vantorix" + sep + "music"},
        {"the program's installation", ".." + sep + "share" + sep + "vantorix" + sep + "music"},
        {"the program's folder", "music" + sep + " beside the program"},
    };
    const std::string separator = ", else ";
    std::vector<std::string> pieces;
    size_t at = 0;
    // Cuts the text at each separator; the piece after the last one is added behind the loop. For
    // "a, else b" the separator is found at 1, "a" is stored, `at` becomes 8 and "b" is left over.
    for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + separator.size())
        pieces.push_back(text.substr(at, next - at));
    pieces.push_back(text.substr(at));
    // Equal counts together with the match by index below prove that each place is named once and
    // in search order.
    ASSERT_EQ(places.size(), pieces.size()) << text;
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(places[i].name);
        auto w = std::find_if(words.begin(), words.end(), [&](const auto& p) { return p.first == places[i].name; });
        ASSERT_NE(words.end(), w);
        EXPECT_NE(std::string::npos, pieces[i].find(w->second)) << pieces[i];
    }
}

// Which files each of the four places holds: the files a short Ogg Vorbis
// tone, but for what is named broken.
enum Files { None, Both, IntroOnly, LoopOnly, IntroIsAFolder, LoopIsNoOgg };

struct LookupCase {
    const char* name;
    Files cwd, data, installed, beside;
    int taken;                       // index of the place taken (0 cwd, 1 data, 2 installed, 3 beside), -1 none
    // Two entries for each note: a part that names the place, then a part that gives the reason.
    // Three notes therefore take six strings.
    std::vector<std::string> notes;  // a part of each note, in order
};

// Sets up one place. The folder is made even for None, because the test has to be able to enter an
// empty working directory. copy_file fails on a target that exists, so each case needs a fresh
// root.
void put(const fs::path& dir, Files files, const fs::path& tone)
{
    fs::create_directories(dir);
    const auto copy = [&tone](const fs::path& p) { fs::copy_file(tone, p); };
    if (files == Both || files == IntroOnly || files == LoopIsNoOgg)
        copy(dir / kIntroFile);
    // IntroIsAFolder still gets a good loop.ogg, so the folder is the only thing wrong with the
    // pair.
    if (files == Both || files == LoopOnly || files == IntroIsAFolder)
        copy(dir / kLoopFile);
    if (files == IntroIsAFolder)
        fs::create_directory(dir / kIntroFile);
    // The temporary stream closes at the end of the statement, so the byte is in the file before
    // the lookup reads it.
    if (files == LoopIsNoOgg)
        std::ofstream(dir / kLoopFile) << "x";
}

TEST(MusicLookup, FirstWholePairWinsAndHalfOrBrokenPairsAreNoted)
{
    // Take "half pair in the data folder": the working directory is empty and gives no note, the
    // data folder has only the intro and gives one, and the installation has both and is taken as
    // index 2, after three places searched.
    const std::vector<LookupCase> cases = {
        {"a pair everywhere: the working directory wins", Both, Both, Both, Both, 0, {}},
        {"the data folder before the installation", None, Both, Both, Both, 1, {}},
        {"the installation before the program's folder", None, None, Both, Both, 2, {}},
        {"only beside the program", None, None, None, Both, 3, {}},
        {"half pair in the working directory", LoopOnly, Both, Both, None, 1,
         {"the working directory (", "has loop.ogg but no intro.ogg"}},
        {"half pair in the data folder", None, IntroOnly, Both, None, 2,
         {"data/vantorix/music", "has intro.ogg but no loop.ogg"}},
        {"a half pair after the taken one is not looked at", Both, LoopOnly, IntroOnly, LoopOnly, 0, {}},
        {"nothing anywhere", None, None, None, None, -1, {}},
        {"only half pairs", IntroOnly, None, LoopOnly, IntroOnly, -1,
         {"the working directory (", "has intro.ogg but no loop.ogg", "prefix/share/vantorix/music",
          "has loop.ogg but no intro.ogg", "prefix/bin/music", "has intro.ogg but no loop.ogg"}},
        // A pair that does not open is passed over as a half pair is.
        {"a folder for intro.ogg in the working directory", IntroIsAFolder, Both, Both, Both, 1,
         {"the working directory (", "has intro.ogg and loop.ogg, but \"intro.ogg\": is a directory, not a music "
                                     "file; passed over"}},
        {"a loop.ogg that is no Ogg file in the data folder", None, LoopIsNoOgg, Both, Both, 2,
         {"data/vantorix/music", "loop.ogg\": not an Ogg file; passed over"}},
        {"broken pairs only", LoopIsNoOgg, None, IntroIsAFolder, None, -1,
         {"the working directory (", "not an Ogg file; passed over", "prefix/share/vantorix/music",
          "is a directory, not a music file; passed over"}},
    };
    // Made by its path as given (under Wine sox reads no drive letter),
    // copied by its absolute one (each case moves into a folder of its own).
    const fs::path toneDir = fixtures::freshDir("music_location_tone");
    ASSERT_TRUE(fixtures::makeOgg(toneDir / "tone.ogg", 441));
    const fs::path tone = fs::absolute(toneDir / "tone.ogg");
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Absolute on every system (on Windows a path needs its drive).
        const fs::path root = fs::absolute(fixtures::freshDir("music_location"));
        // No file is made here; the places are worked out from the path alone.
        const fs::path executable = root / "prefix" / "bin" / "vantorix";
        const std::vector<MusicPlace> places = musicPlaces({(root / "data").string(), std::nullopt, executable, {}});
        ASSERT_EQ(places.size(), 4u);
        // places[0].dir is empty, meaning the current directory, so its files go to the folder
        // that is entered below.
        put(root / "cwd", c.cwd, tone);
        put(places[1].dir, c.data, tone);
        put(places[2].dir, c.installed, tone);
        put(places[3].dir, c.beside, tone);
        // Lives to the end of the iteration, since both the lookup and the report depend on the
        // working directory.
        ScopedWorkingDirectory inside(root / "cwd");

        const MusicLocation found = findMusic(places);
        EXPECT_EQ(found.found, c.taken >= 0);
        // Tells the two kinds of note apart by their wording: a broken pair reads "has intro.ogg
        // and loop.ogg, but", a half pair "but no".
        const bool broken = std::find_if(found.notes.begin(), found.notes.end(), [](const std::string& n) {
                                return n.find("has intro.ogg and loop.ogg, but") != std::string::npos;
                            }) != found.notes.end();
        EXPECT_EQ(broken, found.passedOverBroken);
        // The search ends with the place taken: index 1 means two places searched, and -1 means
        // all four.
        EXPECT_EQ(found.searched.size(), c.taken >= 0 ? size_t(c.taken + 1) : places.size());
        // Empty both when nothing was found and when the working directory won, so the paths are
        // then the bare file names; only `found` tells these two apart.
        const fs::path dir = c.taken >= 0 ? places[size_t(c.taken)].dir : fs::path();
        EXPECT_EQ(found.place.dir, dir);
        EXPECT_EQ(found.introPath(), (dir / "intro.ogg").string());
        EXPECT_EQ(found.loopPath(), (dir / "loop.ogg").string());
        // An ASSERT, because the loop reads c.notes at 2 * i and 2 * i + 1.
        ASSERT_EQ(found.notes.size() * 2, c.notes.size());
        for (size_t i = 0; i < found.notes.size(); ++i) {
            // The expected parts are written with forward slashes, as Linux prints them.
            std::string note = found.notes[i];
            std::replace(note.begin(), note.end(), '\\', '/');
            EXPECT_NE(note.find(c.notes[2 * i]), std::string::npos) << found.notes[i];
            EXPECT_NE(note.find(c.notes[2 * i + 1]), std::string::npos) << found.notes[i];
        }

        // The report: every note, and the places when nothing was found;
        // the pair taken only when asked for.
        const std::string quiet = report(found, false);
        const std::string verbose = report(found, true);
        for (const std::string& note : found.notes) {
            EXPECT_NE(quiet.find("AUDIO: " + note + "\n"), std::string::npos) << quiet;
            EXPECT_NE(verbose.find("AUDIO: " + note + "\n"), std::string::npos) << verbose;
        }
        if (found.found) {
            EXPECT_EQ(quiet.find("music from"), std::string::npos) << quiet;
            // The working directory's empty path would print as nothing, so the report is expected
            // to give its full path in brackets.
            const std::string shown = dir.empty() ? "the working directory (" + (root / "cwd").string() : dir.string();
            EXPECT_NE(verbose.find("AUDIO: music from " + shown), std::string::npos) << verbose;
        } else {
            // A failed lookup is reported whether verbose or not, as one list: the working
            // directory, the data folder, the installation "or" the program's folder.
            for (const std::string& text : {quiet, verbose}) {
                EXPECT_NE(text.find("AUDIO: no intro.ogg and loop.ogg in the working directory ("), std::string::npos)
                    << text;
                EXPECT_NE(text.find(places[1].dir.string()), std::string::npos) << text;
                EXPECT_NE(text.find(", " + places[2].dir.string()), std::string::npos) << text;
                EXPECT_NE(text.find(" or " + places[3].dir.string()), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
