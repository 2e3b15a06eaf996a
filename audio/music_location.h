// Where the music pair ("intro.ogg" and "loop.ogg") is taken from, so that an
// installed or unpacked player finds its music from any working directory.
// Places, in this order; the first that holds both files is taken:
//   0. a packed program's own music (audio/packed_music.h), which no pair on
//      disk overrides: the program plays its show as it was released;
//   1. the working directory (a pair there wins over the places below, as a
//      user's own music);
//   2. $XDG_DATA_HOME/vantorix/music ($HOME/.local/share when XDG_DATA_HOME is
//      unset, empty or not absolute, as the XDG base directory rules say);
//      not on Windows, which keeps no XDG folders;
//   3. ../share/vantorix/music from the executable's own folder
//      (/proc/self/exe), where `cmake --install` and the .deb put it;
//   4. music/ beside the executable, where the build and the Windows zip put it.
// A place holding only one of the two files is passed over with a note, never
// silently, and so is a pair that the loader's checks short of decoding
// refuse (a file that is no Ogg Vorbis, cut short, a folder): the search goes
// on to the next place as it would for a missing file. Nothing here decodes
// the sound: what only decoding finds (a stream damaged midway, the two
// files' channels at odds) the loader (music_loader.h) reports of the pair
// taken.
#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kIntroFile = "intro.ogg";
inline constexpr const char* kLoopFile = "loop.ogg";

struct MusicPlace {
    std::string name;            // for messages, e.g. "the working directory"
    std::filesystem::path dir;   // empty: the working directory, paths stay relative
    bool packed = false;         // dir is the program file, the pair is inside it
};

// What the places depend on; from the process by processMusicEnvironment().
struct MusicEnvironment {
    std::optional<std::string> xdgDataHome;  // $XDG_DATA_HOME
    std::optional<std::string> home;         // $HOME, else the user database
    std::filesystem::path executable;        // the running program; empty when unknown
    std::filesystem::path packedProgram;     // a program carrying its own music; empty when none
};

MusicEnvironment processMusicEnvironment();

// The places in search order. A place whose folder cannot be known (no home,
// no executable path) is left out.
std::vector<MusicPlace> musicPlaces(const MusicEnvironment& environment);

struct MusicLocation {
    bool found = false;
    MusicPlace place;                  // the place taken; the working directory when none was found
    std::vector<MusicPlace> searched;  // every place looked at, in order
    std::vector<std::string> notes;    // one line per half pair or broken pair passed over
    bool passedOverBroken = false;     // a whole pair was passed over as broken
    std::optional<MusicPlace> unused;  // packed music taken: the first pair on disk it wins over

    std::string introPath() const { return (place.dir / kIntroFile).string(); }
    std::string loopPath() const { return (place.dir / kLoopFile).string(); }
};

// The places musicPlaces gives, in words, in order, with the system's own
// separator: "intro.ogg and loop.ogg from the working directory, else
// $XDG_DATA_HOME/vantorix/music, else ../share/vantorix/music from the
// program's folder, else music/ beside the program" (the XDG place only
// where `xdgFolders`, as keepsXdgDataFolders() says).
std::string musicPlacesText(bool xdgFolders);

// The first place of `places` holding both files.
MusicLocation findMusic(const std::vector<MusicPlace>& places);

// findMusic over this process's places, reported on stderr (see below).
MusicLocation locateMusic(bool verbose);

// The notes, each as an "AUDIO: " line; when nothing was found, one line
// naming every place searched; with `verbose`, also which pair was taken
// (and a pair on disk that packed music won over).
void reportMusicLocation(const MusicLocation& location, bool verbose, std::FILE* out);
