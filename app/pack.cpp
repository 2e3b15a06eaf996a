/*
 * Builds a packed program from a player's bytes, the show and its music. runPack gathers and
 * checks them in turn, and writes the file only when all are in memory, so a refusal on the way
 * leaves OUT as it was. choosePackPlayer reports through PackPlayer: an error ends the pack, an
 * empty file means the running program. Refusals up to the choice of player return 2; failures to
 * copy the player or to write return 1.
 */
#include "app/pack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/packed_program.h"
#include "audio/music_loader.h"
#include "audio/music_location.h"
#include "platform/file_replace.h"
#include "platform/process.h"
#include "project/show_project.h"
#include "project/title_section.h"

namespace fs = std::filesystem;

namespace {

// A release player packs shows for the system it runs on only: a Windows
// maker's player beside a Linux build tree must not take its release.
#ifdef _WIN32
#define VX_RELEASE_SYSTEM "windows"
#else
#define VX_RELEASE_SYSTEM "linux"
#endif

#if VX_RELEASE
// What a release player's file holds and the maker's player looks for.
const char kReleaseTag[] = "\nvantorix release player " VX_RELEASE_SYSTEM " " VANTORIX_VERSION "\n";
#endif

std::string releaseTag()
{
#if VX_RELEASE
    return kReleaseTag;
#else
    // Put together here, so that the maker's own file does not hold the words.
    std::string tag = "\nvantorix release player_";
    // The literal has an underscore where the tag has a space; it is swapped at run time, so the
    // finished tag exists only in memory.
    tag.back() = ' ';
    return tag + VX_RELEASE_SYSTEM " " VANTORIX_VERSION "\n";
#endif
}

// False when the file does not open: failbit is then set and eofbit is not. An empty file gives
// true and no bytes, and the tag search turns it down.
[[maybe_unused]] bool readWhole(const fs::path& file, std::vector<uint8_t>& bytes)
{
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

int refuse(const std::string& message, int status = 2)
{
    std::fprintf(stderr, "PACK: %s\n", message.c_str());
    return status;
}

// --music DIR, else the pair the show itself would play.
bool musicPaths(const Options& options, std::string* intro, std::string* loop, std::string* error)
{
    // The folder is taken as given; a missing file in it shows up when runPack loads the music.
    if (!options.musicDir.empty()) {
        *intro = (fs::path(options.musicDir) / kIntroFile).string();
        *loop = (fs::path(options.musicDir) / kLoopFile).string();
        return true;
    }
    const MusicLocation location = findMusic(musicPlaces(processMusicEnvironment()));
    for (const std::string& note : location.notes)
        std::fprintf(stderr, "AUDIO: %s\n", note.c_str());
    if (!location.found) {
        *error = std::string("no ") + kIntroFile + " and " + kLoopFile +
                 " to pack where the show looks for them; --music DIR names a folder that has them";
        return false;
    }
    reportMusicLocation(location, options.verbose, stderr);
    *intro = location.introPath();
    *loop = location.loopPath();
    return true;
}

// Replaced whole (platform/file_replace.h), so a failed pack leaves no half
// a program under OUT's name; executable for everyone who may read it.
bool writeProgram(const fs::path& out, const std::vector<uint8_t>& program, const std::vector<uint8_t>& payload,
                  std::string* error)
{
    // The payload follows the player's last byte with no gap, since readOwnPayload starts reading
    // at exactly the size stored in the player's marker.
    std::string bytes(program.begin(), program.end());
    bytes.append(payload.begin(), payload.end());
    return replaceFile(out, bytes, error,
                       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
}

}  // namespace

// Looks for the tag anywhere in the file. The newlines at its ends are part of the match, so a
// player of version 1.2 does not pass for 1.20, nor the other way round.
bool isReleasePlayerOfThisVersion(const std::vector<uint8_t>& bytes)
{
    const std::string tag = releaseTag();
    return std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()) != bytes.end();
}

std::vector<fs::path> releasePlayerPlaces(const fs::path& self)
{
    const fs::path folder = self.parent_path();
#ifdef _WIN32
    const fs::path name = "vantorix.exe";
#else
    const fs::path name = "vantorix";
#endif
    // The order is the order of preference. With self = /a/b/vantorix the places are
    // /a/b/build-release/vantorix, /a/build-release/vantorix and /a/lib/vantorix/vantorix-release.
    return {folder / "build-release" / name, folder.parent_path() / "build-release" / name,
            folder.parent_path() / "lib" / "vantorix" / "vantorix-release"};
}

PackPlayer choosePackPlayer(const fs::path& self, const char* releasePlayerVariable)
{
    PackPlayer player;
    const std::string version = VANTORIX_VERSION " for " VX_RELEASE_SYSTEM;
#if VX_RELEASE
    (void)self;
    (void)releasePlayerVariable;
    // The tag starts and ends with a newline; starting at 1 and taking two fewer characters drops
    // both.
    player.said = "PACK: the player: this release player (" + releaseTag().substr(1, releaseTag().size() - 2) + ")\n";
    return player;
#else
    std::vector<uint8_t> bytes;
    // A variable that is set decides alone: a player that does not fit is an error, not a reason
    // to search on. Set but empty counts as set, and the path "" cannot be read, so the pack is
    // refused.
    if (releasePlayerVariable) {
        const fs::path named = releasePlayerVariable;
        if (named == "none") {
            player.said = "PACK: the player: this maker's player (VANTORIX_RELEASE_PLAYER=none)\n";
        } else if (!readWhole(named, bytes) || !isReleasePlayerOfThisVersion(bytes)) {
            player.error = "VANTORIX_RELEASE_PLAYER names " + named.string() + ", which is no release player of " +
                           "version " + version + " (scripts/build-release.sh builds one)";
        } else {
            player.file = named;
            player.said = "PACK: the player: the release player " + named.string() + " (VANTORIX_RELEASE_PLAYER)\n";
        }
        return player;
    }
    for (const fs::path& place : releasePlayerPlaces(self)) {
        std::error_code ec;
        // A place with no file is passed over silently; a file there that is not the right player
        // is noted in `said`, and the search goes on.
        if (!fs::is_regular_file(place, ec))
            continue;
        if (readWhole(place, bytes) && isReleasePlayerOfThisVersion(bytes)) {
            player.file = place;
            player.said += "PACK: the player: the release player " + place.string() + "\n";
            return player;
        }
        player.said += "PACK: " + place.string() + " is no release player of version " + version + ": not used\n";
    }
    player.said += "PACK: the player: this maker's player, with its editor and FFmpeg (no release player of "
                   "version " + version + " beside it or installed with it; scripts/build-release.sh builds "
                   "one into build-release/)\n";
    return player;
#endif
}

int runPack(const Options& options)
{
    const fs::path out = options.packFile;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to nothing counts as existing. The two
    // tests inside then give false for it, and --overwrite decides.
    if (fs::exists(fs::symlink_status(out, ec))) {
        if (fs::is_directory(out, ec))
            return refuse(out.string() + " is a folder; --pack needs the name of the program to write");
        // Never over the running program: Windows keeps it locked, and on
        // Linux the copy would be read from a file being rewritten.
        if (fs::equivalent(out, executablePath(), ec))
            return refuse(out.string() + " is this program itself; pack into another file");
        if (!options.overwrite)
            return refuse(out.string() + " exists: not replaced (--overwrite replaces it)");
    }

    ShowPayload payload;
    const std::span<const uint8_t> blob = showProjectBlob();
    if (blob.size() > kMaxPayloadBlobBytes)
        return refuse("the show is " + std::to_string(blob.size()) + " bytes, more than " +
                      std::to_string(kMaxPayloadBlobBytes) + " can be packed");
    payload.blob.assign(blob.begin(), blob.end());

    std::string intro, loop, error;
    if (!musicPaths(options, &intro, &loop, &error))
        return refuse(error);
    // The music must play: a packed show cannot be given other music later.
    MusicBuffer decoded;
    std::vector<std::string> warnings;
    // `decoded` only proves that the files play; it is dropped, and the payload gets the files
    // through ReadMusicFile below.
    const bool plays = LoadMusic(intro, loop, decoded, error, &warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "AUDIO: %s\n", warning.c_str());
    if (!plays)
        return refuse("the music does not play: " + error);
    if (!ReadMusicFile(intro, payload.intro, error) || !ReadMusicFile(loop, payload.loop, error))
        return refuse(error);

    const PackPlayer player = choosePackPlayer(executablePath(), std::getenv("VANTORIX_RELEASE_PLAYER"));
    if (!player.error.empty())
        return refuse(player.error);
    std::fputs(player.said.c_str(), stderr);
    std::vector<uint8_t> program;
    // The running program may itself be packed, so its copy is cut back to the player; a player
    // from another file must carry an unset marker. Either way the marker in `program` then equals
    // program.size(), the offset at which the payload is appended.
    if (!(player.file.empty() ? packableProgramBytes(program, &error)
                              : packableProgramBytesOf(player.file, program, &error)))
        return refuse(error, 1);
    if (!writeProgram(out, program, encodeShowPayload(payload), &error))
        return refuse(error, 1);

    const std::string title = projectTitle(payload.blob);
    const std::string named = title.empty() ? "" : " (\"" + title + "\")";
    // The total is added up, not measured: a player of 5000, a show of 200 and music of 300 and
    // 400 make 5900 plus the trailer.
    std::printf("PACK: wrote %s%s: %zu bytes, the player's %zu, the show's %zu, %s %zu, %s %zu, the trailer %zu\n",
                out.string().c_str(), named.c_str(),
                program.size() + payload.blob.size() + payload.intro.size() + payload.loop.size() +
                    kPayloadTrailerSize,
                program.size(), payload.blob.size(), kIntroFile, payload.intro.size(), kLoopFile,
                payload.loop.size(), kPayloadTrailerSize);
    return 0;
}
