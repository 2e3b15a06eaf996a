/*
 * Drives the Linux socket without waiting: open() makes it non-blocking and starts the connect,
 * state() polls for the outcome and turns it into Open or Closed, and flush() and receive() move
 * bytes until the system would block. A failed connect, send or receive ends in close(), which
 * records the state and reason but leaves the descriptor to the destructor. A pending connect
 * advances only through state(), which receive() also calls.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

std::optional<TcpAddress> TcpConnection::resolve(const std::string& host, uint16_t port, std::string* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
        if (error)
            *error = "cannot find the address of " + host + ": " + gai_strerror(e);
        return std::nullopt;
    }
    // Only the first result is used, and its address is copied out before the list that holds it
    // is freed.
    TcpAddress address = tcpAddress(host, port, found->ai_addr, size_t(found->ai_addrlen), found->ai_family);
    freeaddrinfo(found);
    return address;
}

std::unique_ptr<TcpConnection> TcpConnection::open(const TcpAddress& address, std::string* error)
{
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return nullptr;
    }
    // Commands are small and each should go at once.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::unique_ptr<TcpConnection> c(new TcpConnection);
    c->socket_ = fd;
    // EINPROGRESS leaves the connection Connecting. Another error still returns an object, already
    // Closed with its reason; null means only that no socket was made.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(address.bytes), socklen_t(address.length)) == 0)
        c->state_ = State::Open;
    else if (errno != EINPROGRESS)
        c->close(std::strerror(errno));
    return c;
}

TcpConnection::~TcpConnection()
{
    if (socket_ >= 0)
        ::close(int(socket_));
}

TcpConnection::State TcpConnection::state()
{
    if (state_ == State::Connecting) {
        pollfd p{int(socket_), POLLOUT, 0};
        // poll also reports error conditions nobody asked for, so a refused connect wakes it too;
        // SO_ERROR then tells success (0) from failure.
        if (::poll(&p, 1, 0) > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(int(socket_), SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0)
                close(std::strerror(err));
            else
                state_ = State::Open;
        }
    }
    if (state_ == State::Open)
        flush();
    return state_;
}

void TcpConnection::flush()
{
    while (!outgoing_.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        // If 600 of 1000 queued bytes are taken, the other 400 go round again.
        const ssize_t n = ::send(int(socket_), outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            outgoing_.erase(0, size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        close(std::strerror(errno));
        return;
    }
}

size_t TcpConnection::receive(uint8_t* buffer, size_t size)
{
    if (state() != State::Open)
        return 0;
    for (;;) {
        const ssize_t n = ::recv(int(socket_), buffer, size, 0);
        if (n > 0)
            return size_t(n);
        if (n == 0) {
            close("closed by the peer");
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            close(std::strerror(errno));
        return 0;
    }
}
