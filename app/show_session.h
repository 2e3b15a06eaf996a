// The start-up steps between a current OpenGL context (entry table loaded)
// and the first frame, shared by the show, --capture and the benchmarks:
// the screen size, every operator kind, the embedded project with its
// outline font, and the 42 programs with a progress step after each.
// The session owns the graph; destroying it releases the nodes' render
// targets, the programs and the font, so the context must still be current.
// Not here: the window, the context, the music, the frame loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graph/node_graph.h"

class ShowSession {
public:
    // Runs the steps in order. On failure returns null and sets `error` to
    // one line with its subsystem tag ("PROJECT: ...", "GL: ..."); compile
    // and link logs have already gone to stderr by then. `verbose` names the
    // font face found (see CreateOutlineFont).
    static std::unique_ptr<ShowSession> start(int32_t screenWidth, int32_t screenHeight,
                                              const std::function<void(int)>& compileProgress,
                                              std::string* error, bool verbose = false);
    ~ShowSession();
    ShowSession(const ShowSession&) = delete;
    ShowSession& operator=(const ShowSession&) = delete;

    NodeGraph& graph() { return graph_; }

private:
    ShowSession() = default;
    NodeGraph graph_;
};
