// Offline rendering on a fixed clock, for --capture and the benchmarks:
// the clock count frame k is drawn at, drawing one frame of the graph into
// the current default framebuffer, and reading the picture back as top-down
// RGBA. No window system here, and no files (offline/frame_files.h writes them).
#pragma once
#include <cstdint>
#include <vector>

#include "graph/clock.h"
#include "graph/node_graph.h"
#include "show/fixed_clock.h"

// Evaluates one frame that is not kept (frameCounter -1), at a clock one
// frame interval after frame 0. Call once before frame 0: every target is
// made and every node has run once before the frames that are kept (and
// timed). Frame k shows exactly the moment start + k / fps either way, as a
// frame does not depend on the frames before it.
void primeOfflineClock(NodeGraph& graph, FixedClock& clock, double startSeconds, double fps);

// Draws frame k: the clock at offlineClockFrames, frameCounter at
// offlineFrameNumber, one evaluation of the graph.
void renderOfflineFrame(NodeGraph& graph, FixedClock& clock, double startSeconds, double fps, int64_t k);

// One evaluation with the clock at `clockFrames` and the given frameCounter
// (the value grain and dither are drawn from).
void renderFrameAtClock(NodeGraph& graph, FixedClock& clock, uint32_t clockFrames, int32_t frameCounter);

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top-down, 4 bytes per pixel
};

// The default framebuffer's lower-left width x height into `image` (its
// buffer is reused when large enough), rows turned top-down. Alpha is set to
// 255: the screen shows the picture opaque, whatever alpha the passes leave.
void readDefaultFramebuffer(int width, int height, RgbaImage& image);
