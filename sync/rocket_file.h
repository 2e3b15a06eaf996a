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

// The rows the editors give a file that says none, and the fewest a file
// this program makes gives.
inline constexpr uint32_t kEditorDefaultRows = 128;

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

// The rows a file must give for an editor to show every key of `tracks`
// and the `showRows` rows of the show (an editor shows no row past them):
// at least kEditorDefaultRows.
uint32_t rocketRowsFor(const std::vector<SyncTrack>& tracks, uint32_t showRows);

// `existing` (a .rocket file's text) with the keys of each of `tracks`
// replaced, tracks it lacks added at the end, and everything else it holds
// (other tracks, attributes an editor keeps such as colours, bookmarks)
// left as it was, but for rows that would hide something: a file that gives
// 0 rows (none at all, in an editor) or fewer than a key of `tracks` needs
// (none given: the editors' 128) is given rocketRowsFor(tracks, showRows).
// False with a message when `existing` is not a .rocket file.
bool updateRocketText(std::string_view existing, const std::vector<SyncTrack>& tracks, uint32_t showRows,
                      std::string& out, std::string* error);

// `existing` with its bookmarks replaced by `rows` (in order, once each, as
// the editors write them) and everything else left as it was; a file
// without a <bookmarks> list gets one after its tracks. False with a message
// when `existing` is not a .rocket file.
bool updateRocketBookmarks(std::string_view existing, const std::vector<uint32_t>& rows, std::string& out,
                           std::string* error);
