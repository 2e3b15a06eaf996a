/*
 * Turns what is known of the process (environment, home, program path, packed music) into an
 * ordered list of places, then looks at them on disk and settles on one. The facts are gathered
 * into a MusicEnvironment first, so musicPlaces works from its argument alone and findMusic does
 * the looking. locateMusic chains these steps and prints the outcome on stderr. A result is
 * returned even when no pair is found, with `found` false and a place the loader can still name.
 */
#include "audio/music_location.h"

#include "audio/music_loader.h"
#include "audio/packed_music.h"
#include "platform/process.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A variable set to nothing counts as unset. The value is copied because the pointer getenv
// returns may stop being valid once the environment changes.
std::optional<std::string> nonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// Present in any form, even a dangling link or a folder: such a file belongs
// to the pair and the loader then says what is wrong with it, rather than the
// search going on as if it were not there.
bool present(const fs::path& path)
{
    // With an error_code the call reports failure instead of throwing, so a missing path simply
    // counts as not present.
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// "the working directory (/home/me)", "/usr/share/vantorix/music (the program's installation)"
std::string shown(const MusicPlace& place)
{
    // An empty dir stands for the working directory, whose real path is looked up only for the
    // message. If that lookup fails, the name stands alone.
    if (!place.dir.empty())
        return place.dir.string() + " (" + place.name + ")";
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? place.name : place.name + " (" + cwd.string() + ")";
}

}  // namespace

MusicEnvironment processMusicEnvironment()
{
    MusicEnvironment e;
    // Where there are no XDG folders both fields stay empty, and musicPlaces then leaves out the
    // user's data folder.
    if (keepsXdgDataFolders()) {
        e.xdgDataHome = nonEmptyEnv("XDG_DATA_HOME");
        e.home = homeDirectory();
    }
    e.executable = executablePath();
    e.packedProgram = packedMusicProgram();
    return e;
}

std::vector<MusicPlace> musicPlaces(const MusicEnvironment& environment)
{
    std::vector<MusicPlace> places;
    if (!environment.packedProgram.empty())
        places.push_back({"packed into the program", environment.packedProgram, true});
    // The empty dir makes `dir / kIntroFile` plain "intro.ogg", relative to wherever the process
    // stands. This place is added whatever the environment holds, so the list is never empty.
    places.push_back({"the working directory", {}});

    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    std::optional<fs::path> dataHome;
    // With XDG_DATA_HOME "data" and home "/home/me", the first test fails on is_absolute and the
    // folder becomes /home/me/.local/share/vantorix/music. With neither usable, dataHome stays
    // unset and no place is added.
    if (environment.xdgDataHome && !environment.xdgDataHome->empty() && fs::path(*environment.xdgDataHome).is_absolute())
        dataHome = fs::path(*environment.xdgDataHome);
    else if (environment.home && !environment.home->empty())
        dataHome = fs::path(*environment.home) / ".local" / "share";
    if (dataHome)
        places.push_back({"the user's data folder", (*dataHome / "vantorix" / "music").lexically_normal()});

    if (!environment.executable.empty()) {
        // Two steps up from the program file: /usr/bin/player gives the prefix /usr and so
        // /usr/share/vantorix/music, while the place beside it is /usr/bin/music.
        const fs::path prefix = environment.executable.parent_path().parent_path();
        places.push_back({"the program's installation", (prefix / "share" / "vantorix" / "music").lexically_normal()});
        // An unpacked zip or a build folder keeps the pair in music/ beside the program.
        places.push_back({"the program's folder", (environment.executable.parent_path() / "music").lexically_normal()});
    }
    return places;
}

std::string musicPlacesText(bool xdgFolders)
{
    // preferred_separator is a wide character on Windows, hence the cast. This wording is not
    // built from musicPlaces, so a change to the places there must be repeated here by hand.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const std::string music = "vantorix" + sep + "music";
    return std::string(kIntroFile) + " and " + kLoopFile + " from the working directory, else " +
           (xdgFolders ? "$XDG_DATA_HOME" + sep + music + ", else " : std::string()) + ".." + sep + "share" + sep +
           music + " from the program's folder, else music" + sep + " beside the program";
}

MusicLocation findMusic(const std::vector<MusicPlace>& places)
{
    MusicLocation location;
    for (const MusicPlace& place : places) {
        // Packed music is looked for through the whole list before any disk place is tried, so it
        // wins wherever it stands, and `searched` then holds it alone.
        if (place.packed) {
            location.searched.push_back(place);
            location.found = true;
            location.place = place;
            // Notes the first disk place with both files, only so that the report can mention it.
            // Presence is enough here; the files are not opened, so a broken pair counts too.
            for (const MusicPlace& other : places)
                if (!other.packed && !location.unused && present(other.dir / kIntroFile) &&
                    present(other.dir / kLoopFile))
                    location.unused = other;
            return location;
        }
    }
    // No packed place is left in the list from here on, so each dir is a folder or the empty
    // working directory.
    for (const MusicPlace& place : places) {
        location.searched.push_back(place);
        const bool intro = present(place.dir / kIntroFile);
        const bool loop = present(place.dir / kLoopFile);
        if (intro && loop) {
            std::string error;
            // The && stops at the first file refused, so `error` speaks of that one: with a bad
            // intro, the loop is not checked at all.
            if (CheckMusicFile((place.dir / kIntroFile).string(), error) &&
                CheckMusicFile((place.dir / kLoopFile).string(), error)) {
                location.found = true;
                location.place = place;
                return location;
            }
            location.notes.push_back(shown(place) + " has " + kIntroFile + " and " + kLoopFile + ", but " + error +
                                     "; passed over");
            // Stays set even if a later place supplies a good pair.
            location.passedOverBroken = true;
            continue;
        }
        // True when exactly one file is there. A place with neither gets no note, as that is the
        // ordinary case for most of the list.
        if (intro != loop)
            location.notes.push_back(shown(place) + " has " + (intro ? kIntroFile : kLoopFile) + " but no "
                                     + (intro ? kLoopFile : kIntroFile) + "; passed over");
    }
    // Nothing anywhere: the working directory, so the loader's message names
    // the files as the user would look for them.
    if (!places.empty())
        location.place = places.front();
    // For an empty list `place` keeps its default, whose empty dir also leads to the working
    // directory.
    return location;
}

MusicLocation locateMusic(bool verbose)
{
    MusicLocation location = findMusic(musicPlaces(processMusicEnvironment()));
    reportMusicLocation(location, verbose, stderr);
    return location;
}

void reportMusicLocation(const MusicLocation& location, bool verbose, std::FILE* out)
{
    for (const std::string& note : location.notes)
        std::fprintf(out, "AUDIO: %s\n", note.c_str());
    if (!location.found) {
        std::string where;
        for (size_t i = 0; i < location.searched.size(); ++i) {
            // The last place is joined with "or", those before it with commas: three places read
            // "a, b or c".
            if (i > 0)
                where += i + 1 == location.searched.size() ? " or " : ", ";
            where += shown(location.searched[i]);
        }
        std::fprintf(out, "AUDIO: no %s and %s in %s\n", kIntroFile, kLoopFile, where.c_str());
    } else if (verbose) {
        std::fprintf(out, "AUDIO: music from %s: %s and %s\n", shown(location.place).c_str(), kIntroFile, kLoopFile);
        if (location.unused)
            std::fprintf(out, "AUDIO: %s and %s in %s not used: the program plays the music packed into it\n",
                         kIntroFile, kLoopFile, shown(*location.unused).c_str());
    }
}
