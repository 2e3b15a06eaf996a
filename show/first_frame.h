// The show's first frame drawn behind the progress bar: one evaluation of the
// graph that creates every render target and mip chain (operators make them
// on their first run) and draws the picture into the current framebuffer,
// without presenting it. The bar keeps moving through it: after a node that
// made targets or drew, and after each piece of a blur pyramid's run, the GPU is
// waited for and `step` is called, so a step stands for finished work. Once a node has drawn into the screen, the
// back buffer holds part of the picture, and a step (which presents the bar)
// has to leave it as it found it: such steps say so and come at most every
// kKeepPictureStepSeconds, as keeping the picture costs a copy each way.
// The last step comes once the whole frame is finished.
// Main thread, context current, the bar's framebuffer (0) bound.
#pragma once
#include <cstdint>
#include <functional>

#include "graph/node_graph.h"

inline constexpr double kKeepPictureStepSeconds = 0.2;

// How many times drawFirstFrame calls `step` at most for this graph, known
// before anything ran: one per node of a kind that makes targets or draws,
// kPyramidSteps more per pyramid, and the last.
int firstFrameSteps(const NodeGraph& graph);

// True when `node`, about to run, draws into the screen (framebuffer 0):
// a clear, pass or text whose framebuffer input holds 0 now.
bool drawsIntoScreen(Node& node);

// Evaluates the graph once as it stands (clock and frameCounter set by the
// caller) with the steps above; step(overPicture, last).
void drawFirstFrame(NodeGraph& graph, const std::function<void(bool overPicture, bool last)>& step);
