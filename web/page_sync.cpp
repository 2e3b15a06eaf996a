/*
 * Joins the sync link to the page's show: on each frame the link is polled, the editor's requests
 * are carried out through a SyncPlayer adapter, and a playing show reports its row. Seeks turn
 * rows into stream frames and reports turn frames into rows, both by the tempo of the timeline
 * shared with the link.
 */
#include "web/page_sync.h"

#include "project/sync_node.h"
#include "show/options.h"
#include "sync/sync_player.h"

namespace {

// The page's show as the editor moves it.
class EditedPage final : public SyncPlayer {
public:
    // Holds references only, so it must not outlive the player or the timeline; beforeFrame()
    // makes a new one on each call.
    EditedPage(PagePlayer& player, const SyncTempo& tempo) : player_(player), tempo_(tempo) {}
    bool paused() const override { return player_.paused(); }
    void setPaused(bool paused) override { player_.setPaused(paused); }
    void seekToRow(uint32_t row) override
    {
        player_.seekTo(firstFrameOfRow(tempo_, row, PageSync::kFramesPerSecond));
    }
    uint32_t lastRow() const override { return lastShowRow(tempo_, player_.endTime()); }

private:
    PagePlayer& player_;
    const SyncTempo& tempo_;
};

}  // namespace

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
    EditedPage edited(player, timeline_->tempo);
    carryOutEditorRequests(r, edited);
    if (r.save)
        log_("SYNC: the editor asked to save, but a page cannot write files: save the keys in the editor (its "
             ".rocket file) and build the show's blob again");
    // Tested after the requests, so a pause that came with this poll already holds the row back.
    if (!player.paused())
        link_.playing(row(player));
}

void PageSync::moved(const PagePlayer& player)
{
    link_.moved(row(player));
}
