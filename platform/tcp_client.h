// A TCP client connection that never blocks the caller (the live show reads
// and writes it between frames): opening starts the connect, state() moves
// it on, send() queues what the socket cannot take yet, receive() returns
// what has arrived. Name lookup is the one step that may wait, so it is
// separate (resolve, at start-up). POSIX sockets on Linux, Winsock on
// Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A resolved address; `text` is how it was given ("127.0.0.1:1338").
struct TcpAddress {
    std::string text;
    unsigned char bytes[128] = {};  // the system's socket address
    int length = 0;
    int family = 0;
};

// The address as resolve() gives it, from the system's socket address.
TcpAddress tcpAddress(const std::string& host, uint16_t port, const void* address, size_t length, int family);

class TcpConnection {
public:
    // Looks up `host` (a name or a numeric address) for `port`; nullopt with
    // a one-line message when it has no address.
    static std::optional<TcpAddress> resolve(const std::string& host, uint16_t port, std::string* error);

    // Starts connecting; null with a message when no socket can be made.
    static std::unique_ptr<TcpConnection> open(const TcpAddress& address, std::string* error);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    enum class State { Connecting, Open, Closed };
    // Finishes a pending connect once the system has, and sends what is
    // queued. Closed, for good, after a refusal, a reset or the peer's close
    // (see closeReason()).
    State state();
    // Queues `bytes` and sends what the socket takes now.
    void send(std::string_view bytes);
    // Bytes queued and not yet taken by the socket.
    size_t unsent() const { return outgoing_.size(); }
    // Up to `size` bytes that have arrived (0 when none has, or closed).
    size_t receive(uint8_t* buffer, size_t size);
    // "connection refused", "closed by the peer", ...
    const std::string& closeReason() const { return reason_; }

private:
    TcpConnection() = default;
    void close(std::string reason);
    void flush();

    intptr_t socket_ = -1;
    State state_ = State::Connecting;
    std::string outgoing_;
    std::string reason_;
};
