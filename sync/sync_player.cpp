/*
 * Compares a requested pause with the player's state, so repeating one reports no change, while a
 * seek counts even to the current row.
 */
#include "sync/sync_player.h"

#include <algorithm>

bool carryOutEditorRequests(const EditorRequests& requests, SyncPlayer& player)
{
    bool changed = requests.keysChanged;
    if (requests.pause && *requests.pause != player.paused()) {
        player.setPaused(*requests.pause);
        changed = true;
    }
    if (requests.row) {
        player.seekToRow(std::min(*requests.row, player.lastRow()));
        changed = true;
    }
    return changed;
}
