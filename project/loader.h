// LoadProject: builds the show's nodes from a ProjectBlob (layout in
// project/project_format.h) into an empty NodeGraph, creating every node
// through the operator registry, filling its slots, links, constants,
// pass-throughs and clips, pointing each TextNode at its string inside the
// blob (and giving it its pages, when their places are given), giving each SyncNode the show's sync timeline and its tracks (from
// the sync section, project/sync_section.h), and setting the graph's
// endTime and rootIndex.
//
// The data is checked as it is read: a kind outside 0..12, an input or
// output count over 1024 or under what the kind's operator reads and writes
// (a Clear needs 7 inputs, a Text 10, a Group no more outputs than inputs), a link to a node outside the list, a linked output
// index outside 0..1023, a pass-through to a missing input, a negative clip
// layout value, or a read past the end of a stream stops loading with a one-line message (no tag; the caller adds its
// own). After a failure the graph holds whatever was built so far and must
// not be evaluated. Strings are not copied: the blob must outlive the graph.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "project/page_places.h"
#include "project/project_description.h"
#include "sync/sync_timeline.h"

class NodeGraph;

// Creates the outline font the text nodes draw with; called between the clips
// and the strings. Returns false and fills the message on failure.
using OutlineFontHook = std::function<bool(std::string* error)>;

// What a load consumed, for checks and tools.
struct ProjectLoadInfo {
    StreamUse used;
    std::vector<std::pair<int32_t, const char*>> texts;  // text node index, its string in the blob
    std::vector<RowPlaces> pagePlaces;                   // rows whose pages have places of their own
    // A show with sync tracks: the timeline its SyncNodes read, and its
    // .rocket file's name (relative to the show file); null and "" without.
    std::shared_ptr<SyncTimeline> sync;
    std::string syncFile;
};

// The show's end in graph time (two units a second) as the blob's header
// gives it, without loading anything; nothing for a blob too short to hold it.
std::optional<float> projectEndTime(std::span<const uint8_t> blob);

bool LoadProject(NodeGraph& graph, std::span<const uint8_t> blob, std::string* error,
                 const OutlineFontHook& createOutlineFont = {}, ProjectLoadInfo* info = nullptr);

// LoadProject on trial, into a graph that is thrown away: the loader's own
// checks (kinds, slot counts against what each kind reads, links, streams,
// the sync section) for a blob from outside, before anything is drawn.
bool checkProjectBlob(std::span<const uint8_t> blob, std::string* error);
