// A show's .rocket file on disk: where it lies (its name in the show's sync
// section, relative to the show file's folder), reading it, and saving the
// player's keys into it. Saving keeps what the file holds besides the keys
// (an editor's track colours, bookmarks, tracks the show does not name) and
// replaces the file whole (platform/file_replace.h: a failed save leaves the
// old file as it was, a link to the file stays a link).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "sync/rocket_file.h"

std::filesystem::path syncKeysPath(const std::string& showFile, const std::string& syncFile);

// False with "PATH: ..." when the file cannot be read or is not a .rocket
// file. A file that does not exist is no error: `file` is then empty and
// `missing` true.
bool readSyncKeys(const std::filesystem::path& path, RocketFile& file, bool* missing, std::string* error);

// Saves into the .rocket file `syncFile` names beside `showFile`, or into
// the file it links to; refused when that lies outside the show's folder
// once links are followed (the file a link of that name points at, or a
// folder of the path that links elsewhere). `showRows`: the rows the show
// spans, which a new file gives (sync/rocket_file.h, rocketRowsFor), as an
// old one whose rows would hide a key does.
bool saveSyncKeys(const std::string& showFile, const std::string& syncFile, const std::vector<SyncTrack>& tracks,
                  uint32_t showRows, std::string* error);

// The same file with its bookmarks replaced by `rows` (sync/rocket_file.h,
// updateRocketBookmarks), under the same rule of the show's folder; a file
// that does not exist yet is made with the rows `showRows` asks for.
bool saveSyncBookmarks(const std::string& showFile, const std::string& syncFile, const std::vector<uint32_t>& rows,
                       uint32_t showRows, std::string* error);
