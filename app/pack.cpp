#include "app/pack.h"

#include <cstdio>
#include <filesystem>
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

int refuse(const std::string& message, int status = 2)
{
    std::fprintf(stderr, "PACK: %s\n", message.c_str());
    return status;
}

// --music DIR, else the pair the show itself would play.
bool musicPaths(const Options& options, std::string* intro, std::string* loop, std::string* error)
{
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
    std::string bytes(program.begin(), program.end());
    bytes.append(payload.begin(), payload.end());
    return replaceFile(out, bytes, error,
                       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
}

}  // namespace

int runPack(const Options& options)
{
    const fs::path out = options.packFile;
    std::error_code ec;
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
    const bool plays = LoadMusic(intro, loop, decoded, error, &warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "AUDIO: %s\n", warning.c_str());
    if (!plays)
        return refuse("the music does not play: " + error);
    if (!ReadMusicFile(intro, payload.intro, error) || !ReadMusicFile(loop, payload.loop, error))
        return refuse(error);

    std::vector<uint8_t> program;
    if (!packableProgramBytes(program, &error))
        return refuse(error, 1);
    if (!writeProgram(out, program, encodeShowPayload(payload), &error))
        return refuse(error, 1);

    const std::string title = projectTitle(payload.blob);
    const std::string named = title.empty() ? "" : " (\"" + title + "\")";
    std::printf("PACK: wrote %s%s: %zu bytes, the player's %zu, the show's %zu, %s %zu, %s %zu, the trailer %zu\n",
                out.string().c_str(), named.c_str(),
                program.size() + payload.blob.size() + payload.intro.size() + payload.loop.size() +
                    kPayloadTrailerSize,
                program.size(), payload.blob.size(), kIntroFile, payload.intro.size(), kLoopFile,
                payload.loop.size(), kPayloadTrailerSize);
    return 0;
}
