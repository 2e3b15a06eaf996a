// The start-up steps between a current OpenGL context (entry table loaded)
// and the first frame, shared by the show and the offline modes: the screen
// size, every operator kind, the show's project (project/show_project.h) with its outline font and
// its sizes moved to the render scale, the 42 programs, and the warm-up draws
// of the programs the project uses (render/program_warmup.h), with one
// progress step after each program and each warm-up draw.
// VANTORIX_WARMUP=off in the environment skips the warm-up, to measure what
// it saves (the drivers then compile during the first frame).
// The session owns the graph; destroying it releases the nodes' render
// targets, the programs and the font, so the context must still be current.
// Not here: the window, the context, the music, the frame loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "project/render_scale.h"

class ShowSession {
public:
    // Runs the steps in order. `progress` gets the unit of the progress bar
    // to fill (0..41, rising; see progressUnit in app/progress_bar.h) after
    // each step. On failure returns null and sets `error` to one line with
    // its subsystem tag ("PROJECT: ...", "GL: ..."); compile and link logs
    // have already gone to stderr by then. `verbose` names the font face
    // found (see CreateOutlineFont).
    static std::unique_ptr<ShowSession> start(int32_t screenWidth, int32_t screenHeight,
                                              const std::function<void(int)>& progress, std::string* error,
                                              const RenderScale& scale = {}, bool verbose = false);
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
    // The size of the show's render targets.
    RenderSize renderSize() const { return renderSize_; }
    // How long the warm-up draws took, in seconds.
    double warmUpSeconds() const { return warmUpSeconds_; }

private:
    ShowSession() = default;
    NodeGraph graph_;
    std::vector<uint8_t> blob_;  // after a reload; before, the show's project
    RenderSize renderSize_;
    double warmUpSeconds_ = 0;
};
