// One player's side of a connection to a sync editor, without the socket:
// bytes in, bytes out, and what the editor asked for. After the editor's
// greeting it asks for every track of the timeline, in order (GET_TRACK);
// each track's keys are emptied when it is asked for, so the keys that come
// replace the old ones. Keys set and deleted by the editor go into the
// timeline at once; PAUSE, SET_ROW and SAVE_TRACKS are handed to the caller
// (takeRequests). While the show plays, the player's row goes to the
// editor each time the whole row changes; a seek or pause made by the
// player goes once.
//
// A track number the connection never asked for, a row past the show's
// clock, too many keys, or anything EditorReader refuses is a fault: the
// caller drops the connection (and makes a new SyncClient for the next).
//
// The work of carrying out commands is bounded a poll (kWorkPerPoll): a key
// costs the keys it moves in its track, so a flood of keys set before all
// the others takes a bounded time a frame; what is left waits, unread, for
// the next poll (startPoll).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sync/editor_protocol.h"
#include "sync/sync_timeline.h"

struct EditorRequests {
    std::optional<bool> pause;     // the last PAUSE: true pause, false play
    std::optional<uint32_t> row;   // the last SET_ROW
    bool keysChanged = false;      // any SET_KEY or DELETE_KEY, or tracks emptied
    bool save = false;             // SAVE_TRACKS
};

class SyncClient {
public:
    // The work one poll may do: about this many keys moved in the tracks'
    // arrays (under a millisecond; bench/sync_flood.cpp), each command at
    // least one.
    static constexpr size_t kWorkPerPoll = size_t(1) << 20;

    // `lastSeconds`: the end of the show's clock; rows past it (at the
    // timeline's tempo) are refused.
    SyncClient(std::shared_ptr<SyncTimeline> timeline, double lastSeconds);

    // The bytes to send first: the player's greeting.
    std::string greeting() const;
    // A new poll's work: carries out what the last one left. False on a
    // fault, as received().
    bool startPoll();
    // Bytes from the editor, kept; the commands they complete are carried
    // out as far as this poll's work goes. False on a fault (see fault()):
    // drop the connection.
    bool received(std::span<const uint8_t> bytes);
    // This poll's work is done: commands wait for the next; read no more.
    bool busy() const { return work_ >= kWorkPerPoll; }
    // What to send now (GET_TRACK after the greeting, SET_ROW), and forgets it.
    std::string takeOutgoing();
    EditorRequests takeRequests();

    // The picture's row while playing: SET_ROW when its whole row is not the
    // one the editor last heard of.
    void playing(double row);
    // The player moved by itself (a key): its row, once, whatever it was.
    void moved(double row);
    // The editor's own SET_ROW: the row it already knows of.
    void editorRow(uint32_t row) { lastSent_ = row; }

    // The show was reloaded: tracks this connection asked for keep the
    // editor's keys; names it has not asked for are asked now.
    void replaceTimeline(std::shared_ptr<SyncTimeline> timeline);

    bool greeted() const { return reader_.greeted(); }
    size_t askedTracks() const { return asked_.size(); }
    size_t pendingBytes() const { return reader_.pending(); }
    const std::string& fault() const { return fault_; }

private:
    void askForNewTracks();
    // Carries out whole commands while the poll's work lasts.
    bool carryOut();
    bool apply(const EditorCommand& command);
    bool fail(std::string what);
    uint32_t lastRow() const;

    std::shared_ptr<SyncTimeline> timeline_;
    double lastSeconds_;
    EditorReader reader_;
    // Per track number of this connection: its name and the editor's keys.
    std::vector<SyncTrack> asked_;
    std::vector<int32_t> shown_;  // per track number: its index in the timeline, or -1
    std::string outgoing_;
    EditorRequests requests_;
    std::optional<uint32_t> lastSent_;
    bool tracksAsked_ = false;
    size_t work_ = 0;
    std::string fault_;
};
