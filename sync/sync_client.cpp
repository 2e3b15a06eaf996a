/*
 * Applies an editor's commands to a shared timeline and queues the bytes to send back. Bytes go
 * into the reader, carryOut() takes whole commands from it, and apply() changes the connection's
 * own copy of a track together with the timeline's. Outgoing bytes and the editor's requests pile
 * up until the caller takes them. asked_ and shown_ run in parallel, both indexed by the
 * connection's track number. Each poll has to begin with startPoll(), which resets the work count
 * that busy() tests; after a fault no more commands are applied.
 */
#include "sync/sync_client.h"

#include <algorithm>
#include <cmath>
#include <utility>

using editor_protocol::Command;

SyncClient::SyncClient(std::shared_ptr<SyncTimeline> timeline, double lastSeconds)
    : timeline_(std::move(timeline)), lastSeconds_(lastSeconds)
{
}

// Worked out at each call, because replaceTimeline() can bring another tempo. A clock that ends at
// row 511.7 has 511 as its last row.
uint32_t SyncClient::lastRow() const
{
    return uint32_t(std::floor(timeline_->tempo.rowAt(lastSeconds_)));
}

std::string SyncClient::greeting() const
{
    return std::string(editor_protocol::kPlayerGreeting);
}

bool SyncClient::startPoll()
{
    work_ = 0;
    return fault_.empty() && carryOut();
}

// Bytes are kept even when this poll's work is used up; carryOut() then does nothing and they wait
// for the next startPoll().
bool SyncClient::received(std::span<const uint8_t> bytes)
{
    if (!fault_.empty())
        return false;
    reader_.feed(bytes);
    return carryOut();
}

bool SyncClient::carryOut()
{
    while (!busy()) {
        EditorCommand command;
        const EditorReader::Result result = reader_.next(&command);
        // The tracks are asked for as soon as the greeting is in, before
        // any command the same bytes carried is applied.
        if (reader_.greeted() && !tracksAsked_) {
            tracksAsked_ = true;
            askForNewTracks();
        }
        switch (result) {
        case EditorReader::Result::NeedMore:
            return true;
        case EditorReader::Result::Fault:
            return fail(reader_.fault());
        case EditorReader::Result::Command:
            // Counts every command, so a flood of ones that move no keys, such as PAUSE, also ends
            // the loop.
            ++work_;
            if (!apply(command))
                return false;
            break;
        }
    }
    return true;
}

// A track's number is its place in the order of asking, so entries are added to asked_ and never
// removed or reordered. If "a" and "b" were asked for first, a "c" found after a reload becomes
// number 2 wherever it stands in the timeline, and shown_[2] holds that index.
void SyncClient::askForNewTracks()
{
    for (size_t i = 0; i < timeline_->tracks.size(); ++i) {
        SyncTrack& track = timeline_->tracks[i];
        bool known = false;
        for (const SyncTrack& a : asked_)
            known = known || a.name == track.name;
        if (known)
            continue;
        asked_.push_back({track.name, {}});
        shown_.push_back(int32_t(i));
        // Emptied now: what the editor holds for it replaces it.
        if (!track.keys.empty())
            requests_.keysChanged = true;
        track.keys.clear();
        outgoing_ += editor_protocol::getTrack(track.name);
    }
}

bool SyncClient::apply(const EditorCommand& c)
{
    switch (c.command) {
    case Command::SetKey:
    case Command::DeleteKey: {
        if (c.track >= asked_.size())
            return fail("the editor sent a key for track " + std::to_string(c.track) + ", but only " +
                        std::to_string(asked_.size()) + " were asked for");
        if (c.row > lastRow())
            return fail("the editor sent a key at row " + std::to_string(c.row) +
                        ", past the last row of the show's clock, " + std::to_string(lastRow()));
        // The connection's copy and the show's track change alike, key by
        // key: never a whole track copied per command.
        SyncTrack& remote = asked_[c.track];
        // -1 means a reload left the track out. The editor's keys still go into the connection's
        // copy, so a later reload that has the track again gets them back.
        const int32_t shown = shown_[c.track];
        SyncTrack* track = shown >= 0 ? &timeline_->tracks[size_t(shown)] : nullptr;
        const size_t at = remote.indexAt(c.row);
        const bool onAKey = at < remote.keys.size() && remote.keys[at].row == c.row;
        // A new key or a deleted one moves the keys after it (in both arrays).
        if (c.command == Command::DeleteKey || !onAKey)
            work_ += remote.keys.size() - at;
        if (c.command == Command::SetKey) {
            const SyncKey key{c.row, c.value, static_cast<SyncInterpolation>(c.interpolation)};
            // Keys are counted: a key that replaces one is no more.
            if (!onAKey && remote.keys.size() >= kMaxSyncKeysPerTrack)
                return fail("the editor sent more than " + std::to_string(kMaxSyncKeysPerTrack) +
                            " keys for track \"" + remote.name + "\"");
            remote.setKey(key);
            if (track)
                track->setKey(key);
        } else {
            remote.deleteKey(c.row);
            if (track)
                track->deleteKey(c.row);
        }
        // A key for a track the timeline no longer has changes nothing in the show, so it does not
        // set the flag.
        requests_.keysChanged = requests_.keysChanged || track;
        return true;
    }
    case Command::SetRow:
        if (c.row > lastRow())
            return fail("the editor asked for row " + std::to_string(c.row) +
                        ", past the last row of the show's clock, " + std::to_string(lastRow()));
        requests_.row = c.row;
        // Remembered as if sent, so playing() does not echo the editor's own row back to it.
        lastSent_ = c.row;
        return true;
    case Command::Pause:
        requests_.pause = c.pause;
        return true;
    case Command::SaveTracks:
        requests_.save = true;
        return true;
    case Command::GetTrack:
        break;
    }
    return fail("the editor sent a command no editor sends");
}

// Keeps the first fault and returns false, so callers can end with `return fail(...)`.
bool SyncClient::fail(std::string what)
{
    if (fault_.empty())
        fault_ = std::move(what);
    return false;
}

std::string SyncClient::takeOutgoing()
{
    return std::exchange(outgoing_, {});
}

// Leaves fresh requests behind, so each one is handed over once.
EditorRequests SyncClient::takeRequests()
{
    return std::exchange(requests_, {});
}

void SyncClient::playing(double row)
{
    // Written as !(row >= 0) so that NaN is refused along with negative rows.
    if (!reader_.greeted() || !(row >= 0))
        return;
    // Limited to the last row before the conversion, so the result is also a row the clock has.
    // Rows 12.2 and 12.9 both give 12 and send once; 13.0 sends again.
    const uint32_t whole = uint32_t(std::min(std::floor(row), double(lastRow())));
    if (lastSent_ && *lastSent_ == whole)
        return;
    lastSent_ = whole;
    outgoing_ += editor_protocol::setRow(whole);
}

void SyncClient::moved(double row)
{
    // Forgetting the last row makes playing() send this one even if it is the same.
    lastSent_.reset();
    playing(row);
}

// Tracks already asked for get the editor's keys first; askForNewTracks() then skips them by name
// and empties just the new ones. Before the greeting nothing has been asked for, and carryOut()
// will ask from the new timeline.
void SyncClient::replaceTimeline(std::shared_ptr<SyncTimeline> timeline)
{
    timeline_ = std::move(timeline);
    for (size_t a = 0; a < asked_.size(); ++a) {
        shown_[a] = timeline_->find(asked_[a].name);
        if (shown_[a] >= 0)
            timeline_->tracks[size_t(shown_[a])].keys = asked_[a].keys;
    }
    if (reader_.greeted())
        askForNewTracks();
}
