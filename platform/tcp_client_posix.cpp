/*
 * Drives non-blocking POSIX sockets, so a call that cannot go on returns at once instead of
 * waiting. begin() starts a connect and progress() asks how it ended; once open, flush() empties
 * the queue and receive() does the reading. In both, EAGAIN means try again later and EINTR means
 * repeat the call.
 */
#include "platform/tcp_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tcp_system.h"

namespace tcp_system {

bool start(std::string*)
{
    return true;
}

Connect begin(const TcpAddress& address, intptr_t* socket, std::string* reason)
{
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    *socket = fd;
    if (fd < 0) {
        *reason = std::string("cannot make a socket: ") + std::strerror(errno);
        return Connect::Failed;
    }
    // Commands are small and each should go at once.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(address.bytes), socklen_t(address.length)) == 0)
        return Connect::Open;
    if (errno == EINPROGRESS)
        return Connect::Pending;
    *reason = std::strerror(errno);
    return Connect::Failed;
}

Connect progress(intptr_t socket, std::string* reason)
{
    pollfd p{int(socket), POLLOUT, 0};
    // Zero means no outcome yet; an error of poll itself also counts as pending.
    if (::poll(&p, 1, 0) <= 0)
        return Connect::Pending;
    // A failed connect makes the socket writable too, so SO_ERROR is what tells success from
    // failure.
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(int(socket), SOL_SOCKET, SO_ERROR, &err, &len);
    if (err == 0)
        return Connect::Open;
    *reason = std::strerror(err);
    return Connect::Failed;
}

void close(intptr_t socket)
{
    if (socket >= 0)
        ::close(int(socket));
}

}  // namespace tcp_system

void TcpConnection::flush()
{
    while (!outgoing_.empty()) {
        // Without MSG_NOSIGNAL, writing to a broken connection raises SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(int(socket_), outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // The socket may take only a part: if 600 of 1000 bytes go, 400 stay at the front for
            // the next round.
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
    // state() finishes a connect and flushes first, so a caller that only reads still moves the
    // connection on.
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
