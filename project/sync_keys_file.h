// A show's .rocket file on disk: where it lies (its name in the show's sync
// section, relative to the show file's folder), reading it, and saving the
// player's keys into it. Saving keeps what the file holds besides the keys
// (an editor's track colours, bookmarks, tracks the show does not name) and
// writes beside the file, then renames, so a failed save leaves the old file
// whole.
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

bool saveSyncKeys(const std::filesystem::path& path, const std::vector<SyncTrack>& tracks, std::string* error);

// Writes `bytes` to PATH.partial and renames it over `path`.
bool replaceFile(const std::filesystem::path& path, const std::string& bytes, std::string* error);
