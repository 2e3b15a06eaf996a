// The progress line of a capture or a recording on stderr, under its mode's
// tag: frames done of the total, frames
// per second so far and the time left, redrawn in place (carriage return)
// at most a few times a second and ended with a newline when the capture
// ends. It is drawn only when stderr is a terminal; into a file or a pipe it
// would only be noise.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// "CAPTURE: 120 of 600 frames, 4.1 frames/s, 1:57 left" (for `tag` CAPTURE)
// after `done` frames in `elapsedSeconds`; the time left is "--:--" before
// the first frame.
std::string captureProgressText(const std::string& tag, int64_t done, int64_t total, double elapsedSeconds);

// "m:ss", or "h:mm:ss" from one hour on; whole seconds, rounded up.
std::string formatTimeLeft(double seconds);

class CaptureProgress {
public:
    // Draws on `out` only when `enabled` (CaptureProgress::forStderr() asks
    // isatty for stderr).
    CaptureProgress(std::string tag, int64_t total, std::FILE* out, bool enabled);
    static CaptureProgress forStderr(std::string tag, int64_t total);

    // After each frame; redraws when a quarter second has passed or at the end.
    void frameDone(int64_t done);
    // Ends the line (when one was drawn).
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    std::string tag_;
    int64_t total_;
    std::FILE* out_;
    bool enabled_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
};
