/*
 * Links the page's player to a sync editor. Before each frame the link is polled, the editor's
 * pause and seek are applied, and the row is sent while playing; the page's own moves are reported
 * separately.
 */
#include "web/page_sync.h"

#include "project/sync_node.h"
#include "show/options.h"

PageSync::PageSync(const std::string& where, SyncLink::Open open, SyncLink::Log log,
                   std::shared_ptr<SyncTimeline> timeline)
    : log_(log), timeline_(timeline), link_(where, std::move(open), log, timeline, kMaxShowSeconds)
{
}

double PageSync::row(const PagePlayer& player) const
{
    return timeline_->tempo.rowAt(musicSecondsAt(player.pictureFrames()));
}

void PageSync::beforeFrame(PagePlayer& player, double nowSeconds)
{
    const EditorRequests r = link_.poll(nowSeconds);
    // Comparing first avoids a setPaused call that would change nothing.
    if (r.pause && *r.pause != player.paused())
        player.setPaused(*r.pause);
    if (r.row)
        player.seekTo(firstFrameOfRow(timeline_->tempo, *r.row, kFramesPerSecond));
    if (r.save)
        log_("SYNC: the editor asked to save, but a page cannot write files: save the keys in the editor (its "
             ".rocket file) and build the show's blob again");
    // Comes after the requests, so a pause just applied already stops the sending.
    if (!player.paused())
        link_.playing(row(player));
}

void PageSync::moved(const PagePlayer& player)
{
    link_.moved(row(player));
}
