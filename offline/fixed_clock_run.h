// The render loop shared by --capture and --record: the show drawn offline on
// the fixed clock (frame k at music position start + k / fps, frame number
// round(start x fps) + k),
// every picture read back and handed, in order, to a write function on a
// worker thread (FrameWriterThread), with the capture progress line on stderr.
// What becomes of the pictures (PNGs, raw bytes, a video file) is the
// caller's write function; opening and closing its output is the caller's too.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "graph/node_graph.h"
#include "offline/frame_writer_thread.h"
#include "show/options.h"

// The frames of one offline run, from --mode, --fps, --start and --frames or
// --duration.
struct OfflinePlan {
    int width = 0;
    int height = 0;
    double fps = 0;
    double start = 0;
    int64_t frames = 0;
    RenderScale scale;  // --scale: the size of the show's render targets
};

// What an offline run takes from its surroundings: the music files and, for
// tests, a change made to the graph after start-up (such as smaller targets).
struct OfflineSetup {
    std::string introPath = "intro.ogg";
    std::string loopPath = "loop.ogg";
    // Music was there (a pair taken, or one passed over as broken): a run
    // whose pair does not load stops rather than go on without its sound.
    bool musicExpected = false;
    std::function<void(NodeGraph&)> adjustGraph;
};

// The setup with the music pair that audio/music_location finds (reported on
// stderr as the show reports it).
OfflineSetup offlineSetupWithMusic(const Options& options);

// The plan of `options`, which the command line has checked: a size, a
// length, and frames within the show's clock and the frame counter.
OfflinePlan planOfflineRun(const Options& options);

// After a failed write: settles what stays of the output, given how many
// frames were written, and says what that is ("3 frames kept in out").
using SettleFailure = std::function<std::string(int64_t framesWritten)>;

// Called once when a signal stops the drawing, before the frames drawn are
// written out, with how many were drawn (the caller may say what finishing
// them means).
using OnInterrupt = std::function<void(int64_t framesDrawn)>;

// Opens the offscreen context, starts the show and renders the plan's frames
// into `write`. Render targets wider than the picture get one "TAG:" line
// first, naming --scale screen. 0 when every frame was written; 1 after one line on stderr
// ("GL: ...", or "TAG: <why> after n of N frames", and "; " plus what
// `settle` says when given). Stopped by SIGINT or SIGTERM
// (platform/interrupt), it calls `onInterrupt`, finishes writing the frames
// drawn and returns the signal's exit status: what is kept is the caller's
// to say. `framesWritten`, when given, receives how many were.
int renderOnFixedClock(const OfflinePlan& plan, const OfflineSetup& setup, FrameWriterThread::WriteFrame write,
                       const char* tag, int64_t* framesWritten = nullptr, const SettleFailure& settle = {},
                       const OnInterrupt& onInterrupt = {});
