/*
 * Does with Winsock what the connection needs from the system: begin() and progress() carry a
 * non-blocking connect to its outcome, then flush() and receive() move the bytes. Errors come from
 * WSAGetLastError() rather than errno, and errorText() words them for closeReason().
 * WSAEWOULDBLOCK is the one code that leaves the connection as it is.
 */
#include "platform/tcp_client.h"

#include <algorithm>
#include <cstring>

#include "platform/tcp_system.h"

namespace {

std::string errorText(int code)
{
    switch (code) {
    case WSAECONNREFUSED:
        return "Connection refused";
    case WSAECONNRESET:
        return "Connection reset by peer";
    case WSAETIMEDOUT:
        return "Connection timed out";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
        return "No route to host";
    // Other codes keep their number, so 10050 reads "Winsock error 10050".
    default:
        return "Winsock error " + std::to_string(code);
    }
}

SOCKET handle(intptr_t s)
{
    // SOCKET is unsigned and as wide as a pointer; -1 converts to INVALID_SOCKET, so it still
    // means none.
    return static_cast<SOCKET>(s);
}

}  // namespace

namespace tcp_system {

bool start(std::string* error)
{
    // Once, for the life of the process.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started && error)
        *error = "Winsock does not start";
    return started;
}

Connect begin(const TcpAddress& address, intptr_t* socket, std::string* reason)
{
    *socket = -1;
    // The result of the start-up is kept, so asking again is cheap and covers addresses that did
    // not come from resolve().
    if (!start(reason))
        return Connect::Failed;
    const SOCKET s = ::socket(address.family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        *reason = "cannot make a socket: " + errorText(WSAGetLastError());
        return Connect::Failed;
    }
    *socket = static_cast<intptr_t>(s);
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    if (::connect(s, reinterpret_cast<const sockaddr*>(address.bytes), address.length) == 0)
        return Connect::Open;
    // Winsock reports a connect under way as WSAEWOULDBLOCK, where POSIX says EINPROGRESS.
    if (const int e = WSAGetLastError(); e != WSAEWOULDBLOCK) {
        *reason = errorText(e);
        return Connect::Failed;
    }
    return Connect::Pending;
}

Connect progress(intptr_t socket, std::string* reason)
{
    // select, not WSAPoll: before Windows 10 2004 WSAPoll never reports a
    // refused connect; select's exception set does on every Windows.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(handle(socket), &writable);
    FD_SET(handle(socket), &failed);
    timeval now{0, 0};
    // Winsock ignores the first argument. Neither set ready, or a failed select, leaves the
    // connect pending.
    if (::select(0, nullptr, &writable, &failed, &now) <= 0)
        return Connect::Pending;
    int err = 0;
    int len = sizeof err;
    getsockopt(handle(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    // Membership in the exception set is failure even when SO_ERROR holds no code; the reason then
    // falls back to a refused connect.
    if (err == 0 && !FD_ISSET(handle(socket), &failed))
        return Connect::Open;
    *reason = errorText(err != 0 ? err : WSAECONNREFUSED);
    return Connect::Failed;
}

void close(intptr_t socket)
{
    if (socket != -1)
        ::closesocket(handle(socket));
}

}  // namespace tcp_system

void TcpConnection::flush()
{
    while (!outgoing_.empty()) {
        // Winsock takes the length as an int, so each call offers at most 1 << 20 bytes; a queue
        // of 3 MiB needs at least three rounds.
        const int n = ::send(handle(socket_), outgoing_.data(), int(std::min<size_t>(outgoing_.size(), 1 << 20)), 0);
        if (n > 0) {
            outgoing_.erase(0, size_t(n));
            continue;
        }
        const int e = WSAGetLastError();
        if (n < 0 && e == WSAEWOULDBLOCK)
            return;
        close(errorText(e));
        return;
    }
}

size_t TcpConnection::receive(uint8_t* buffer, size_t size)
{
    if (state() != State::Open)
        return 0;
    // The same cap applies here, so a larger buffer may come back partly filled with more still
    // waiting.
    const int n = ::recv(handle(socket_), reinterpret_cast<char*>(buffer), int(std::min<size_t>(size, 1 << 20)), 0);
    if (n > 0)
        return size_t(n);
    if (n == 0) {
        close("closed by the peer");
        return 0;
    }
    // The caller gets 0 both when nothing has arrived and after an error; state() tells the two
    // apart.
    if (const int e = WSAGetLastError(); e != WSAEWOULDBLOCK)
        close(errorText(e));
    return 0;
}
