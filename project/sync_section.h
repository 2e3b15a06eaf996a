// The sync section of a ProjectBlob: a show with sync tracks carries, after
// the streams (project/blob_layout.h) and the title and page places sections
// if any, its tempo, the name of its
// .rocket file, that file's tracks and keys, and which tracks each SyncNode
// reads. A blob without one is exactly what it was before sync tracks
// existed (the invitation's is).
//
// Layout, little-endian: the 8 bytes "VXSYNC01" (kSyncSectionMagic), a u32 byte count of what
// follows, then: f32 bpm, i32 rows per beat, string file, u32 rows,
// u32 track count and per track (string name, u32 key count, per key u32
// row, f32 value, u8 interpolation), u32 bookmark count and their u32 rows,
// u32 SyncNode count and per SyncNode (in node order) u32 n and n u32 track
// indices. A string is a u32 length and its bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_description.h"

// True when a sync section follows the streams.
bool hasSyncSection(std::span<const uint8_t> blob);

struct SyncSection {
    SyncDesc sync;
    std::vector<std::vector<uint32_t>> nodeTracks;  // per SyncNode, in node order
};

// Reads and checks the section (false with a one-line message; a blob with
// none is an error too).
bool readSyncSection(std::span<const uint8_t> blob, SyncSection& section, std::string* error);

// Appends the section of `project` (which has a sync section) to `blob`;
// false with a message when a SyncNode names a track the keys lack.
bool appendSyncSection(const ProjectDesc& project, std::vector<uint8_t>& blob, std::string* error);

// "" when `file` names a file inside the show's folder (relative, with no
// "." or ".." part, no backslash or colon), else why not.
std::string syncFileProblem(const std::string& file);
