// The start-up steps between a current OpenGL context (entry table loaded)
// and the first frame, shared by the show and the offline modes: the screen
// size, every operator kind, the show's project (project/show_project.h) with its outline font and
// its sizes moved to the render scale, the 42 programs, and the warm-up draws
// of the programs the project uses (render/program_warmup.h), with one
// progress step after each program and each warm-up draw, and, for the live
// show and the benchmark, the first frame (show/first_frame.h): every render
// target and mip chain made and the picture at the start time drawn into
// the back buffer, not presented, so that nothing is left to wait for after
// the bar.
// VANTORIX_WARMUP=off in the environment skips the warm-up, to measure what
// it saves (the drivers then compile during the first frame).
// The session owns the graph; destroying it releases the nodes' render
// targets, the programs and the font, so the context must still be current.
// Not here: the window, the context, the music, the frame loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "project/render_scale.h"
#include "sync/sync_timeline.h"

// The first frame drawn inside the bar: the show at the clock count of the
// start time, drawn with frameCounter 0 as the frame loop's first frame
// would be; the caller presents it and counts it. Once the back buffer holds
// part of the picture, the bar's steps go to `progressOverPicture`, which
// must leave the back buffer as it found it (null: they go to `progress`,
// for a caller that shows no bar).
struct FirstFrame {
    uint32_t clockFrames = 0;
    std::function<void(int)> progressOverPicture;
};

class ShowSession {
public:
    // Runs the steps in order. `progress` gets the unit of the progress bar
    // to fill (0..41, rising; see progressUnit in show/progress_units.h) after
    // each step. On failure returns null and sets `error` to one line with
    // its subsystem tag ("PROJECT: ...", "GL: ..."); compile and link logs
    // have already gone to stderr by then. `verbose` names the font face
    // found (see CreateOutlineFont). With `firstFrame` the bar's last step
    // (unit 41) comes once the first frame is finished in the current
    // framebuffer; the graph's clock is then the session's own fixed clock
    // at that count.
    static std::unique_ptr<ShowSession> start(int32_t screenWidth, int32_t screenHeight,
                                              const std::function<void(int)>& progress, std::string* error,
                                              const RenderScale& scale = {}, bool verbose = false,
                                              std::optional<FirstFrame> firstFrame = std::nullopt);
    ~ShowSession();
    ShowSession(const ShowSession&) = delete;
    ShowSession& operator=(const ShowSession&) = delete;

    NodeGraph& graph() { return graph_; }
    // Replaces the graph's nodes with those of `blob` (live reload), sized
    // for the same render scale; the clock, the frame count and the programs
    // stay. On failure returns false with the loader's message and the old
    // nodes stay in place. The session keeps the blob (text nodes point
    // into it).
    bool reloadProject(std::vector<uint8_t> blob, std::string* error);
    // The screen is now screenWidth x screenHeight (a page's canvas that
    // grew or shrank). With targets of the screen's letterbox (RenderScale
    // fitScreen) whose size that changes, the nodes are built again at the
    // new size, as a reload of the same show would, but for the sync
    // timeline, which stays with its keys; the next frame makes the
    // targets. A factor's targets stay as they are. On failure returns false
    // with the loader's message and the old nodes stay in place.
    bool resizeScreen(int32_t screenWidth, int32_t screenHeight, std::string* error);
    // The SyncNodes read `timeline` from the next frame on (a session built
    // again after a lost context keeps the keys an editor gave the old
    // one). It must be the show's own timeline or a copy edited from it.
    void adoptSyncTimeline(std::shared_ptr<SyncTimeline> timeline);
    // The size of the show's render targets.
    RenderSize renderSize() const { return renderSize_; }
    // How long the warm-up draws took, in seconds.
    double warmUpSeconds() const { return warmUpSeconds_; }
    // How long the first frame took, targets, draws and all (0 without one).
    double firstFrameSeconds() const { return firstFrameSeconds_; }
    // The show's sync tracks and tempo, which its SyncNodes read, and the
    // name of its .rocket file (relative to the show file): null and "" for
    // a show without a sync section. A reload brings new ones.
    const std::shared_ptr<SyncTimeline>& syncTimeline() const { return sync_; }
    const std::string& syncFile() const { return syncFile_; }

private:
    ShowSession() = default;
    // Puts the nodes of `fresh` (loaded and sized) in place of the graph's.
    void replaceNodes(NodeGraph& fresh);
    NodeGraph graph_;
    std::vector<uint8_t> blob_;  // after a reload; before, the show's project
    RenderScale scale_;
    RenderSize renderSize_;
    double warmUpSeconds_ = 0;
    double firstFrameSeconds_ = 0;
    FixedClock firstFrameClock_;
    std::shared_ptr<SyncTimeline> sync_;
    std::string syncFile_;
};
