// --pack OUT: writes a packed program (app/packed_program.h), a copy of
// this one that plays the show chosen by --project and its music by itself.
#pragma once
#include "app/command_line.h"

int runPack(const Options& options);

#include <filesystem>
#include <string>
#include <vector>

// The player a pack copies. A release player packs itself. The maker's
// player packs with the release player of its own version where it finds
// one (so a show is not released with the maker's bigger player by
// mistake): $VANTORIX_RELEASE_PLAYER when set (`none`: this program itself),
// else the first of releasePlayerPlaces that is one; else itself.
struct PackPlayer {
    std::filesystem::path file;  // empty: this program itself
    std::string said;            // "PACK: the player: ..." and any notes, one a line
    std::string error;           // set: the pack is refused with it
};
PackPlayer choosePackPlayer(const std::filesystem::path& self, const char* releasePlayerVariable);
// Where the release player sits beside the maker's: build-release/ in the
// folder of the program or the one above (a build tree), and
// ../lib/vantorix/vantorix-release (installed with it).
std::vector<std::filesystem::path> releasePlayerPlaces(const std::filesystem::path& self);
// True when `bytes` are a release player's of this version.
bool isReleasePlayerOfThisVersion(const std::vector<uint8_t>& bytes);
