// The sync editors' .rocket file (XML): the row count, the tracks with their
// keys, the bookmarks.
//
//   <sync rows="N"><tracks><track name="NAME"><key row="R" value="V"
//   interpolation="I"/>...</track>...</tracks><bookmarks><bookmark row="R"/>
//   ...</bookmarks></sync>
//
// Values are decimal text read as floats (what the protocol carries) and
// written as the shortest text that reads back to the same float, so a file
// read and written again keeps every value. Reading refuses what a player
// cannot use: no <sync> root, a key without its row or value, a value that
// is no finite number, an interpolation outside 0..3, two keys on one row,
// more tracks or keys than kMaxSyncTracks / kMaxSyncKeysPerTrack. Keys out
// of order are put in order.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sync/sync_track.h"

struct RocketFile {
    uint32_t rows = 0;  // the editor's row count; 0 when the file gives none
    std::vector<SyncTrack> tracks;
    std::vector<uint32_t> bookmarks;
    bool operator==(const RocketFile&) const = default;
};

// Messages are one line: "line L: ..." or "track \"NAME\": ...".
bool readRocketText(std::string_view text, RocketFile& file, std::string* error);

// The file as this program writes it (tab-indented XML), ending in a newline.
std::string writeRocketText(const RocketFile& file);

// `existing` (a .rocket file's text) with the keys of each of `tracks`
// replaced, tracks it lacks added at the end, and everything else it holds
// (other tracks, attributes an editor keeps such as colours, bookmarks)
// left as it was. False with a message when `existing` is not a .rocket file.
bool updateRocketText(std::string_view existing, const std::vector<SyncTrack>& tracks, std::string& out,
                      std::string* error);
