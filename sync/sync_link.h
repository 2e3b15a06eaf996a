// The live show's link to a sync editor, over connections the caller makes
// (a TCP socket natively, a WebSocket in the browser): it connects, greets
// (SyncClient does the protocol), and when no editor listens, or the editor
// goes away, connects again by itself about every second, quietly after the
// first line. The show goes on meanwhile with the keys it has.
//
// poll() does everything that is due and never waits: call it before each
// frame (and often while paused). What the editor asked for comes back from
// it, even when a fault later in the same poll drops the connection; keys
// are already in the timeline. A poll reads a bounded slice and carries out
// a bounded work of commands (SyncClient::kWorkPerPoll), so a flood of
// commands costs a bounded time a frame. Lines worth a person's attention go
// to the log callback, one per event ("no editor at ...", "connected to
// ...", "... connection dropped").
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sync/sync_client.h"

// One connection, as SyncLink needs it.
class SyncChannel {
public:
    enum class State { Connecting, Open, Closed };
    virtual ~SyncChannel() = default;
    virtual State state() = 0;
    virtual void send(std::string_view bytes) = 0;
    // Bytes queued that the peer has not taken yet.
    virtual size_t unsent() const = 0;
    // Up to `size` bytes that have arrived; 0 when none has.
    virtual size_t receive(uint8_t* buffer, size_t size) = 0;
    // Why it closed ("Connection refused", ...).
    virtual std::string closeReason() const = 0;
};

class SyncLink {
public:
    // A new connection to the editor, or null with a message.
    using Open = std::function<std::unique_ptr<SyncChannel>(std::string* error)>;
    using Log = std::function<void(const std::string& line)>;

    static constexpr double kRetrySeconds = 1.0;
    // A connection the system has not made by then is given up (a host
    // that drops packets would keep it waiting for minutes).
    static constexpr double kConnectSeconds = 3.0;
    // An open connection that has not greeted like an editor by then is not one.
    static constexpr double kGreetingSeconds = 5.0;
    // Read at most this much in one poll, so a flood cannot stall a frame.
    static constexpr size_t kReadPerPoll = 32 * 1024;
    // An editor that does not take what the player sends is dropped.
    static constexpr size_t kMaxUnsent = 1 << 20;

    // `lastSeconds`: the end of the show's clock (see SyncClient).
    SyncLink(std::string where, Open open, Log log, std::shared_ptr<SyncTimeline> timeline, double lastSeconds);

    // `nowSeconds` on a steady clock. Returns what the editor asked for.
    EditorRequests poll(double nowSeconds);
    // The picture's row while the show plays (sent when its whole row changes).
    void playing(double row);
    // A seek or pause by the player's own keys (sent once).
    void moved(double row);
    // The show was reloaded: its new timeline (see SyncClient::replaceTimeline).
    void replaceTimeline(std::shared_ptr<SyncTimeline> timeline);

    bool connected() const { return client_ && client_->greeted(); }
    const std::string& where() const { return where_; }

private:
    void drop(const std::string& line, double nowSeconds);
    void send();

    std::string where_;
    Open open_;
    Log log_;
    std::shared_ptr<SyncTimeline> timeline_;
    double lastSeconds_;
    std::unique_ptr<SyncChannel> channel_;
    std::unique_ptr<SyncClient> client_;
    double nextAttempt_ = 0.0;
    double openedAt_ = 0.0;
    bool sawOpen_ = false;
    std::vector<uint8_t> buffer_;
    // Quiet retries: said once until a connection has been made again.
    bool toldNoEditor_ = false;
};
