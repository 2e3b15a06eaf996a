/*
 * Key events become pause and seek calls on the context's transport, and after each frame the
 * overlay is handed the state it draws. The play position is read from the transport at each call,
 * not kept here, so keys and overlay work from the same source.
 */
#include "app/time_line_tool.h"

#include <chrono>
#include <optional>

#include "audio/music_player.h"

namespace {

// Keeps advancing while the show is paused or seeks, unlike the transport's times.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double seekSeconds(WindowEvent key)
{
    switch (key) {
    case WindowEvent::Left:
        return -kShortSeekSeconds;
    case WindowEvent::Right:
        return kShortSeekSeconds;
    case WindowEvent::Down:
        return -kLongSeekSeconds;
    case WindowEvent::Up:
        return kLongSeekSeconds;
    default:
        return 0.0;
    }
}

}  // namespace

bool TimeLineTool::takeEvent(WindowEvent event)
{
    ShowTransport& transport = *context_.transport;
    switch (event) {
    case WindowEvent::Space:
        transport.setPaused(!transport.paused(), "KEYS");
        return true;
    case WindowEvent::Left:
    case WindowEvent::Right:
    case WindowEvent::Down:
    case WindowEvent::Up:
        // The target is relative to the music, not the offset picture, and goes on unclamped: Left
        // at 3 s asks for -2 s.
        transport.seekTo(transport.musicSeconds() + seekSeconds(event), "KEYS");
        return true;
    case WindowEvent::Home:
        transport.seekTo(0.0, "KEYS");
        return true;
    case WindowEvent::Tab:
        overlay_.toggle();
        return true;
    default:
        return false;
    }
}

void TimeLineTool::afterFrame()
{
    if (context_.reloadProblems != overlay_.problem())
        overlay_.setProblem(context_.reloadProblems);
    // The clock is read only for an overlay on screen.
    const bool shown = overlay_.shown();
    std::string sync;
    // When hidden or without tracks, sync stays empty; without linkTracks the connection state is
    // nullopt rather than false.
    if (shown)
        if (const SyncTimeline* t = showTracks(context_))
            sync = syncOverlayText(t->tempo, pictureRow(context_),
                                   context_.linkTracks ? std::optional<bool>(context_.syncEditorConnected)
                                                       : std::nullopt);
    const int avOffsetMs = context_.music ? context_.music->clock().avOffsetMs() : 0;
    // Called even when the time line is hidden, since problems and notices show without it.
    overlay_.draw(context_.screen, shown ? context_.transport->pictureSeconds() : 0.0, context_.transport->paused(),
                  steadySeconds(), avOffsetMs, sync);
}
