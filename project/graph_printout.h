// The --inspect mode: load the show's project (embedded or --project), evaluate one frame at a music
// position on a fixed clock and print every node's outputs, with no window,
// no display server and no OpenGL. Only the animation operators run (scalar,
// clip and sync); drawing and text nodes are inert here, so their outputs show
// whatever they hold without a run (their pass-throughs still apply).
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class NodeGraph;
struct ProjectLoadInfo;

// Lines a caller adds under a node's line (offline/inspect_printout.h).
using NodeNotes = std::function<void(int32_t index, std::ostream& out)>;

// One line per node: index, kind name, then each output value as its type
// says: floats with 9 significant digits ("nan" for any NaN), everything
// else as a signed integer; each followed by what `notes` adds.
void printGraphState(NodeGraph& graph, std::ostream& out, const NodeNotes& notes = {});
// One word as those lines write it, by its ParamType.
std::string formatWord(uint32_t word, int32_t type);

// The clock count for a music position: seconds x 44100 rounded to the
// nearest frame. False when that is not a count the clock can show (negative,
// not finite, or beyond 2^32 - 1 frames).
bool framesAtSeconds(double seconds, uint32_t& frames);

// For a show with sync tracks: the row at that clock count, its bar and
// beat, and each track's value there (after the nodes).
struct SyncTimeline;
void printSyncState(const SyncTimeline& timeline, uint32_t clockFrames, std::ostream& out);

// Runs the mode; returns the process exit status (0, or 1 with one tagged
// line on `err` when the position or the project data is unusable). With
// `notes`, each node's line is followed by what it writes for that node of
// the evaluated graph (the load's texts in `info`).
using InspectNotes =
    std::function<void(NodeGraph& graph, const ProjectLoadInfo& info, int32_t index, std::ostream& out)>;
int inspectShow(double seconds, std::ostream& out, std::ostream& err, const InspectNotes& notes = {});
