// The on-screen time line (Tab in the show): the show time of the picture on
// screen as m:ss.cc, for a show with sync tracks its row, bar and beat and
// whether an editor is connected, its place in the 128-second cycle, the --av-offset when
// it is not 0, "paused" when paused, frames per second and frame time, in white outline text in the bottom letterbox bar (over the
// picture's bottom edge when the mode has no bar). Drawn on framebuffer 0
// after the root pass; every piece of OpenGL state it touches is put back.
// Never part of captures or benchmarks: only the live show draws it.
#pragma once
#include <optional>
#include <string>

#include "app/error_panel.h"
#include "render/screen.h"
#include "sync/sync_timeline.h"

inline constexpr double kShowCycleSeconds = 128.0;

// "1:23.45  cycle 1:23.45 / 2:08  av-offset +40 ms  paused  59.9 fps  16.7 ms";
// `sync` (a show with sync tracks: "row 664  bar 21:3  editor connected")
// goes after the time.
std::string formatOverlayText(double showSeconds, bool paused, double framesPerSecond, double frameMs,
                              int avOffsetMs = 0, const std::string& sync = {});

// "row 664  bar 21:3" at a row of the tempo, then "  editor connected" or
// "  no editor" when the show follows an editor.
std::string syncOverlayText(const SyncTempo& tempo, double row, std::optional<bool> editorConnected);

// Where the overlay draws: the bar under the letterboxed picture when it is
// at least kMinBarPixels high, else a strip of that height at the bottom.
inline constexpr int kMinBarPixels = 16;
Viewport overlayBar(const Screen& s);

// Keeps the frame rate and draws the overlay while it is shown. After it is
// hidden it still clears its letterbox bar for two frames, so neither back
// buffer keeps old text.
class Overlay {
public:
    void toggle() { shown_ = !shown_; clearFrames_ = 2; }
    bool shown() const { return shown_; }
    // A problem to show whole in a panel over the picture (app/error_panel.h),
    // until it is set back to "" (live reload: a file that does not load).
    void setProblem(std::string text)
    {
        if (text.empty() && !problem_.text().empty())
            clearFrames_ = 2;
        problem_.setText(std::move(text));
    }
    const std::string& problem() const { return problem_.text(); }
    // A line shown as a problem is, for `seconds` from the first frame drawn
    // after it (the show without music: the line on standard error, on the
    // picture too, where a double click shows no terminal). A problem
    // stands in front of it.
    void setNotice(std::string text, double seconds)
    {
        notice_.setText(std::move(text));
        noticeSeconds_ = seconds;
        noticeUntil_ = -1.0;
    }
    // Once per presented frame, before present; `nowSeconds` is steady time.
    void draw(const Screen& s, double showSeconds, bool paused, double nowSeconds, int avOffsetMs = 0,
              const std::string& sync = {});

private:
    bool shown_ = false;
    ErrorPanel problem_;
    ErrorPanel notice_;
    double noticeSeconds_ = 0.0;
    double noticeUntil_ = -1.0;  // steady time; -1 until the first frame
    int clearFrames_ = 0;
    double lastFrameSeconds_ = -1.0;
    double frameMs_ = 0.0;
};

// Draws `text` into the bar (clearing the bar first when it is a letterbox
// bar), restoring framebuffer, viewport, program, matrices and attributes.
void drawOverlayText(const Screen& s, const std::string& text);
