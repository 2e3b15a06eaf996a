// A ProjectBlob's content as plain data: nodes with their typed inputs and
// outputs, links, constants, pass-throughs, clips and strings. The blob
// writer turns it into the streams the loader reads; the build uses it to
// produce the embedded invitation. Constants and key values are raw 32-bit
// words, so a program number or a denormal travels bit for bit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sync/rocket_file.h"

struct InputDesc {
    int32_t type = 0;     // ParamType
    int32_t source = -1;  // node index; negative: unlinked (stored plus one)
    uint32_t value = 0;   // unlinked: the constant word; linked: source output index
};

struct OutputDesc {
    int32_t type = 0;          // ParamType
    int32_t passThrough = -1;  // input index, or -1
};

struct KeyDesc {
    uint32_t time = 0;  // float word
    int8_t flags = 0;
    std::vector<uint32_t> values;  // componentCount float words
};

struct TrackDesc {
    int32_t firstOutput = 0;
    int32_t componentCount = 0;
    std::vector<KeyDesc> keys;
};

struct ClipDesc {
    uint32_t start = 0;     // float word (-0.0 is a distinct word)
    uint32_t duration = 0;  // float word
    int32_t interpolation = 0;
    int32_t blend = 0;
    std::vector<TrackDesc> tracks;
};

struct NodeDesc {
    int32_t kind = 0;  // NodeKind
    std::string name;  // readable form only; the blob has none
    std::vector<InputDesc> inputs;
    std::vector<OutputDesc> outputs;
    std::vector<ClipDesc> clips;  // ClipNode only
    std::string text;             // TextNode only; no NUL inside
    // TextNode only: each page's place (float words, project/page_places.h)
    // when the row's spaces cannot put the pages there exactly, else empty;
    // and with them where the row ends, the last page's end (a float word).
    std::vector<uint32_t> pagePlaces;
    uint32_t pageRowEnd = 0;
    std::vector<std::string> tracks;  // SyncNode only: output j is track tracks[j]
};

// A show's sync section: the tempo, the .rocket file that holds the keys
// (relative to the show file), and what that file holds. Every track a
// SyncNode names is among keys.tracks.
struct SyncDesc {
    uint32_t bpm = 0;  // float word
    int32_t rowsPerBeat = 0;
    std::string file;
    RocketFile keys;
};

struct ProjectDesc {
    std::string title;  // "" for none (project/title_section.h)
    float endTime = 0.0f;
    int32_t rootIndex = -1;
    std::vector<NodeDesc> nodes;
    std::optional<SyncDesc> sync;
    // The time line's bookmarks, show seconds in order (a show with sync
    // tracks keeps them in its .rocket file). Not in the blob: they mark
    // the show for its maker and change no frame.
    std::vector<float> bookmarks;
};

// How many values of each stream a blob holds (writer) or a load consumed.
struct StreamUse {
    uint32_t floatWords = 0;
    uint32_t shorts = 0;
    uint32_t ints = 0;
    uint32_t bytes = 0;
    bool operator==(const StreamUse&) const = default;
};
