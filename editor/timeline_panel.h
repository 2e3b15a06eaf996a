// The Time line panel: the music's waveform over show time (the intro once,
// then the loop part again and again, each loop point marked), the play
// head, the beat grid (the show's tempo, or one set in the panel), the
// section A-B that picture and music loop over, and the bookmarks (a click
// on one or its number key jumps there). Dragging on the waveform scrubs,
// picture and music together; the wheel zooms about the mouse, the wheel
// with Shift pans. Keys while the editor is open and no field takes the
// typing: A and B set the marks at the play head, C clears them, M sets a
// bookmark there, 1 to 9 and 0 jump to the first ten bookmarks. Drawn inside
// an ImGui frame.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/waveform_summary.h"
#include "editor/model/time_line.h"
#include "editor/panel_window.h"
#include "sync/sync_timeline.h"

inline constexpr PanelPlace kTimelinePanelPlace{10.0f, 530.0f, 900.0f, 230.0f};

// What the panel reads of the live show and asks of it.
struct TimelineSource {
    std::function<double()> pictureSeconds;  // the show time on screen
    double endSeconds = 0.0;                 // the show's end
    std::function<bool()> paused;
    std::function<void(bool)> setPaused;
    // Moves picture and music as the arrow keys do, to this show time.
    std::function<void(double)> seekTo;
    // Loops picture and music over [from, to); from >= to clears the loop.
    std::function<void(double from, double to)> loop;
    const MusicBuffer* music = nullptr;         // null without music; summarised once
    std::optional<SyncTempo> tempo;             // the show's, when it has sync tracks
    // The bookmarks as the show keeps them, and saving them there (false
    // with one line).
    std::vector<double> bookmarks;
    std::function<bool(const std::vector<double>&, std::string*)> saveBookmarks;
    std::string bookmarksFile;  // "" when kept for the run only
};

// The span of show time the panel shows, and the arithmetic between its
// pixels and seconds (kept apart from ImGui for the tests).
struct TimeView {
    double from = 0.0;
    double span = 30.0;

    double secondsAt(float x, float width) const { return from + double(x) / double(width) * span; }
    float xOf(double seconds, float width) const { return float((seconds - from) / span * double(width)); }
    // Zooms by `factor` (below 1 closer) keeping `anchor` where it is, the
    // span within [minSpan, maxSpan] and the view from 0 on.
    void zoom(double factor, double anchor, double minSpan, double maxSpan);
    void pan(double seconds);
    // Moves the view just enough to show `seconds`.
    void follow(double seconds);
};

class TimelinePanel {
public:
    // Summarises the music: made when the editor first opens, not before.
    explicit TimelinePanel(TimelineSource source);
    void draw();

private:
    void drawControls(double now);
    void takeKeys(double now);
    void setA(double now);
    void setB(double now);
    void clearSection();
    void applySection();
    void addBookmark(double now);
    void drawTrack(double now);
    void jumpTo(double seconds);
    void saveBookmarks();
    const SyncTempo* gridTempo() const;

    TimelineSource source_;
    WaveformSummary wave_;
    TimeView view_;
    SectionMarks marks_;
    Bookmarks bookmarks_;
    std::string bookmarkProblem_;
    bool grid_ = true;
    SyncTempo panelTempo_;
    bool follow_ = true;
    bool scrubbing_ = false;
    double lastScrub_ = -1.0;
};
