// ?sync= in the page's live show: the link to a sync editor
// (sync/sync_link.h) over the connections `open` makes (WebSockets, in the
// page), with what the editor asks carried out by the rule of
// sync/sync_player.h, as the page's own keys do it: PAUSE as Space, SET_ROW
// as a seek to the first frame of that row, exactly (a row past the show's
// end: its last row). The row goes to the editor while the show plays, and once after
// each seek or pause of the page's own keys. A page cannot write the show's
// .rocket file, so SAVE_TRACKS gets one line saying so. Platform-free: the
// show is behind PagePlayer, so all of this is tested natively.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "sync/sync_link.h"

// The page's show, as the editor moves it.
class PagePlayer {
public:
    virtual ~PagePlayer() = default;
    virtual bool paused() const = 0;
    // Holds or plays picture and music together.
    virtual void setPaused(bool paused) = 0;
    // Puts picture and music at `frame` of the 44100-a-second stream.
    virtual void seekTo(uint64_t frame) = 0;
    // The count the picture is drawn at (what its SyncNodes read).
    virtual uint32_t pictureFrames() const = 0;
    // The graph time the show ends at.
    virtual float endTime() const = 0;
};

class PageSync {
public:
    static constexpr double kFramesPerSecond = 44100.0;

    PageSync(const std::string& where, SyncLink::Open open, SyncLink::Log log,
             std::shared_ptr<SyncTimeline> timeline);

    // Before each frame is drawn, after the clock has moved: connects when
    // due, carries out the editor's requests on `player` (keys are in the
    // timeline already) and, while it plays, sends the row it draws.
    void beforeFrame(PagePlayer& player, double nowSeconds);
    // The page's own keys moved or paused the show.
    void moved(const PagePlayer& player);

    // The fractional row the picture is drawn at.
    double row(const PagePlayer& player) const;
    bool connected() const { return link_.connected(); }

private:
    SyncLink::Log log_;
    std::shared_ptr<SyncTimeline> timeline_;
    SyncLink link_;
};
