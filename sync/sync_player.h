// What a sync editor asks of the player it drives, as the one small
// interface each host implements (the native show, the page), and the one
// rule for carrying it out: a PAUSE that changes anything pauses or plays;
// a SET_ROW seeks to that row, or to the show's last row for a row past it,
// so that moving the editor's cursor past the end never ends the show (only
// playing to its end does). Keys are the link's business (they are in the
// timeline already), SAVE_TRACKS the host's.
#pragma once
#include <cstdint>

#include "sync/sync_client.h"

class SyncPlayer {
public:
    virtual ~SyncPlayer() = default;
    virtual bool paused() const = 0;
    // Holds or plays picture and music together.
    virtual void setPaused(bool paused) = 0;
    // Picture and music to the first frame of `row`, one the show has.
    virtual void seekToRow(uint32_t row) = 0;
    // The row of the show's last frame (sync_timeline.h, lastShowRow).
    virtual uint32_t lastRow() const = 0;
};

// Carries out `requests` on `player`. True when the picture changes: a
// pause or play, a seek, or keys the editor changed.
bool carryOutEditorRequests(const EditorRequests& requests, SyncPlayer& player);
