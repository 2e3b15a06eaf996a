// A TCP client connection that never blocks the caller (the live show reads
// and writes it between frames): opening starts the connect, state() moves
// it on, send() queues what the socket cannot take yet, receive() returns
// what has arrived. A name may have several addresses (localhost may be ::1
// first, and an editor listen on 127.0.0.1 only): each is tried in turn, the
// next as soon as one fails, or once it has not answered within
// kNextAddressSeconds while others are left. Name lookup is the one step
// that may wait, so it is separate (resolve, at start-up). POSIX sockets on
// Linux, Winsock on Windows: the lookup and the order of addresses are
// tcp_client.cpp's, the system calls tcp_client_posix.cpp's and
// tcp_client_win32.cpp's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    static constexpr double kNextAddressSeconds = 1.0;

    // Every address of `host` (a name or a numeric address) for `port`, in
    // the system's order; none, with a one-line message, when it has none.
    static std::vector<TcpAddress> resolve(const std::string& host, uint16_t port, std::string* error);

    // Starts connecting to the first of `addresses`, which must not be empty.
    static std::unique_ptr<TcpConnection> open(std::vector<TcpAddress> addresses);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    enum class State { Connecting, Open, Closed };
    // Finishes a pending connect once the system has (or moves on to the
    // next address), and sends what is queued. Closed, for good, once every
    // address has failed, after a reset or the peer's close (see
    // closeReason()).
    State state();
    // Queues `bytes` and sends what the socket takes now.
    void send(std::string_view bytes);
    // Bytes queued and not yet taken by the socket.
    size_t unsent() const { return outgoing_.size(); }
    // Up to `size` bytes that have arrived (0 when none has, or closed).
    size_t receive(uint8_t* buffer, size_t size);
    // "Connection refused", "closed by the peer", ...
    const std::string& closeReason() const { return reason_; }

private:
    TcpConnection() = default;
    // Starts on the next address, or closes with the last reason when none is left.
    void connectNext();
    void close(std::string reason);
    void flush();

    intptr_t socket_ = -1;
    State state_ = State::Connecting;
    std::vector<TcpAddress> addresses_;
    size_t next_ = 0;        // the address to try after the one being tried
    double startedAt_ = 0.0; // when that one was started, on a steady clock
    std::string outgoing_;
    std::string reason_;
};
