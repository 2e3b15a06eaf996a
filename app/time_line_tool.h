// The show's time line as a tool of the live show: its keys (Space pauses
// and resumes, Left / Right seek 5 s back / on, Down / Up 30 s, Home goes
// back to 0, Tab shows or hides the overlay) moving picture and music
// through the context's transport, and the overlay drawn over each frame
// (app/overlay.h): the time line when shown, live reload's problems whole,
// a notice for a few seconds.
#pragma once
#include <string>

#include "app/live_context.h"
#include "app/live_tool.h"
#include "app/overlay.h"

inline constexpr double kShortSeekSeconds = 5.0;
inline constexpr double kLongSeekSeconds = 30.0;
// How long a notice (the show without music) stays on the picture.
inline constexpr double kNoticeSeconds = 8.0;

class TimeLineTool final : public LiveTool {
public:
    explicit TimeLineTool(LiveContext& context) : context_(context) {}

    bool takeEvent(WindowEvent event) override;
    void beforeFrame() override {}
    void afterFrame() override;
    bool wantsFrame() const override { return false; }

    // A line on the picture for a few seconds, as on standard error.
    void showNotice(std::string text) { overlay_.setNotice(std::move(text), kNoticeSeconds); }
    const Overlay& overlay() const { return overlay_; }

private:
    LiveContext& context_;
    Overlay overlay_;
};
