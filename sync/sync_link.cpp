/*
 * Keeps a connection to an editor going across polls: no channel, connecting, open, greeted, and
 * back to none through drop(). The channel and its client are made together and dropped together,
 * while the timeline stays here for the next client to start from. poll() moves the connection on,
 * passes bytes between channel and client and returns the requests; playing() and moved() send
 * between polls.
 */
#include "sync/sync_link.h"

#include <vector>

SyncLink::SyncLink(std::string where, Open open, Log log, std::shared_ptr<SyncTimeline> timeline, double lastSeconds)
    : where_(std::move(where)), open_(std::move(open)), log_(std::move(log)), timeline_(std::move(timeline)),
      lastSeconds_(lastSeconds), buffer_(kReadPerPoll)
{
}

// An empty line means a quiet drop. The client and channel are gone afterwards, so requests, fault
// text and close reason must be fetched before the call. Dropped at 10.0 s, the next attempt comes
// at 11.0 s or later.
void SyncLink::drop(const std::string& line, double nowSeconds)
{
    if (!line.empty())
        log_(line);
    channel_.reset();
    client_.reset();
    nextAttempt_ = nowSeconds + kRetrySeconds;
}

void SyncLink::send()
{
    if (!channel_ || !client_)
        return;
    const std::string out = client_->takeOutgoing();
    if (!out.empty())
        channel_->send(out);
}

EditorRequests SyncLink::poll(double nowSeconds)
{
    if (!channel_) {
        if (nowSeconds < nextAttempt_)
            return {};
        std::string error;
        channel_ = open_(&error);
        if (!channel_) {
            drop(toldNoEditor_ ? "" : "SYNC: cannot connect to " + where_ + ": " + error, nowSeconds);
            toldNoEditor_ = true;
            return {};
        }
        // Track numbers, half-read bytes and a fault belong to one connection, so each gets a
        // client of its own.
        client_ = std::make_unique<SyncClient>(timeline_, lastSeconds_);
        openedAt_ = nowSeconds;
        sawOpen_ = false;
    }

    // A closed channel goes on to the reading below, so its last bytes still count.
    const SyncChannel::State state = channel_->state();
    if (state == SyncChannel::State::Connecting) {
        if (nowSeconds - openedAt_ > kConnectSeconds) {
            drop(toldNoEditor_ ? "" : "SYNC: no editor at " + where_ + " (no answer within " +
                                          std::to_string(int(kConnectSeconds)) +
                                          " s); the show plays on and the player tries again every second",
                 nowSeconds);
            toldNoEditor_ = true;
        }
        return {};
    }
    if (state == SyncChannel::State::Open && !sawOpen_) {
        sawOpen_ = true;
        // The same clock first timed the connecting and now times the greeting: tried at 10.0 s
        // and open at 12.0 s, the editor has until 17.0 s to greet.
        openedAt_ = nowSeconds;
        channel_->send(client_->greeting());
    }

    // What arrived, even on a channel that has closed since; commands the
    // last poll left first. A fault drops the connection, but what the
    // editor asked before it is carried out.
    const auto fault = [&] {
        // Taken before drop(), which destroys the client that holds them.
        EditorRequests requests = client_->takeRequests();
        drop("SYNC: " + client_->fault() + "; connection to " + where_ + " dropped", nowSeconds);
        return requests;
    };
    // Has to come before the loop: it resets the work count, without which busy() could stay true
    // and nothing more would be read.
    if (!client_->startPoll())
        return fault();
    size_t read = 0;
    while (read < kReadPerPoll && !client_->busy()) {
        const size_t n = channel_->receive(buffer_.data(), buffer_.size());
        if (n == 0)
            break;
        read += n;
        // Comparing before and after finds the one call that completes the greeting, so the line
        // is logged once per connection. The quiet flag is cleared here alone: a peer that accepts
        // connections but never greets stays quiet on retries.
        const bool greetedBefore = client_->greeted();
        if (!client_->received({buffer_.data(), n}))
            return fault();
        if (!greetedBefore && client_->greeted()) {
            toldNoEditor_ = false;
            log_("SYNC: connected to the editor at " + where_ + "; asked for " +
                 std::to_string(client_->askedTracks()) + " tracks");
        }
    }
    EditorRequests requests = client_->takeRequests();
    send();

    if (channel_->state() == SyncChannel::State::Closed) {
        const std::string why = channel_->closeReason();
        if (client_->greeted())
            drop("SYNC: the editor at " + where_ + " went away (" + why + ")" +
                     (client_->pendingBytes() > 0 ? " in the middle of a command" : "") +
                     "; the show plays on with its keys and connects again when it can",
                 nowSeconds);
        else if (toldNoEditor_)
            drop("", nowSeconds);
        else if (sawOpen_)
            drop("SYNC: " + where_ + " closed the connection before greeting like a sync editor; the player tries "
                 "again every second", nowSeconds);
        else
            drop("SYNC: no editor at " + where_ + " (" + why + "); the show plays on and the player tries again "
                 "every second", nowSeconds);
        // Set after a greeted editor leaves as well, so failed attempts to reach it again log
        // nothing.
        toldNoEditor_ = true;
        return requests;
    }
    if (!client_->greeted() && sawOpen_ && nowSeconds - openedAt_ > kGreetingSeconds) {
        drop(toldNoEditor_ ? "" : "SYNC: " + where_ + " did not greet like a sync editor within " +
                                      std::to_string(int(kGreetingSeconds)) + " s; connection dropped",
             nowSeconds);
        toldNoEditor_ = true;
        return requests;
    }
    // Looked at after send(), so what this poll queued is included.
    if (channel_->unsent() > kMaxUnsent) {
        drop("SYNC: the editor at " + where_ + " does not take what the player sends; connection dropped", nowSeconds);
        return requests;
    }
    return requests;
}

// Without a client the row is not kept. A new client has no last row, so the first call after its
// greeting sends one.
void SyncLink::playing(double row)
{
    if (!client_)
        return;
    client_->playing(row);
    send();
}

void SyncLink::moved(double row)
{
    if (!client_)
        return;
    client_->moved(row);
    send();
}

void SyncLink::replaceTimeline(std::shared_ptr<SyncTimeline> timeline)
{
    // Copied before the move below, since the next connection's client is made from this member.
    timeline_ = timeline;
    if (client_) {
        client_->replaceTimeline(std::move(timeline));
        send();
    }
}
