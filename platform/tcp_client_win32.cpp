/*
 * The Winsock side of the same connection: resolve() and open() first make sure Winsock has
 * started, then state() turns a pending connect into Open or Closed and flushes the queue, and
 * receive() goes through state() before it reads. Errors come from WSAGetLastError() rather than
 * errno and are worded by errorText(). The socket handle stays open after close() and is released
 * by the destructor.
 */
#include "platform/tcp_client.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

namespace {

// Winsock is started once, for the life of the process.
bool startWinsock()
{
    // A static local is initialised once even when threads race for it, and its result is kept:
    // after a failed start, later calls return false without trying again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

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
    default:
        return "Winsock error " + std::to_string(code);
    }
}

SOCKET handle(intptr_t s)
{
    return static_cast<SOCKET>(s);
}

}  // namespace

std::optional<TcpAddress> TcpConnection::resolve(const std::string& host, uint16_t port, std::string* error)
{
    if (!startWinsock()) {
        if (error)
            *error = "Winsock does not start";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
        // On Windows getaddrinfo returns Winsock error codes, so errorText() can word them; one
        // without its own case shows as a number, such as "Winsock error 11001".
        if (error)
            *error = "cannot find the address of " + host + ": " + errorText(e);
        return std::nullopt;
    }
    TcpAddress address = tcpAddress(host, port, found->ai_addr, size_t(found->ai_addrlen), found->ai_family);
    freeaddrinfo(found);
    return address;
}

std::unique_ptr<TcpConnection> TcpConnection::open(const TcpAddress& address, std::string* error)
{
    if (!startWinsock()) {
        if (error)
            *error = "Winsock does not start";
        return nullptr;
    }
    const SOCKET s = ::socket(address.family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        if (error)
            *error = "cannot make a socket: " + errorText(WSAGetLastError());
        return nullptr;
    }
    // The mode has to be set before connect(), which would otherwise wait for the peer to answer.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    std::unique_ptr<TcpConnection> c(new TcpConnection);
    c->socket_ = static_cast<intptr_t>(s);
    // Winsock reports a non-blocking connect under way as WSAEWOULDBLOCK, where POSIX says
    // EINPROGRESS. The code is read at once, before another call can replace it.
    if (::connect(s, reinterpret_cast<const sockaddr*>(address.bytes), address.length) == 0)
        c->state_ = State::Open;
    else if (const int e = WSAGetLastError(); e != WSAEWOULDBLOCK)
        c->close(errorText(e));
    return c;
}

TcpConnection::~TcpConnection()
{
    // SOCKET is unsigned, so a sign test would not fit here; INVALID_SOCKET has all bits set and
    // reads as -1 in an intptr_t.
    if (socket_ != -1)
        ::closesocket(handle(socket_));
}

TcpConnection::State TcpConnection::state()
{
    if (state_ == State::Connecting) {
        WSAPOLLFD p{handle(socket_), POLLWRNORM, 0};
        if (WSAPoll(&p, 1, 0) > 0) {
            int err = 0;
            int len = sizeof err;
            getsockopt(handle(socket_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
            // The poll flags can show a failure while SO_ERROR gives 0; the connect then counts as
            // refused, so that it never passes for Open.
            if (err != 0 || (p.revents & (POLLERR | POLLHUP)))
                close(errorText(err != 0 ? err : WSAECONNREFUSED));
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
        // send() takes an int length, so one call offers at most 1 MiB. A queue of 3,000,000 bytes
        // goes as 1,048,576 twice and then 902,848, if the socket takes each piece whole.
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
    // The same cap keeps the length within an int; a larger buffer gets at most 1 MiB per call.
    const int n = ::recv(handle(socket_), reinterpret_cast<char*>(buffer), int(std::min<size_t>(size, 1 << 20)), 0);
    if (n > 0)
        return size_t(n);
    if (n == 0) {
        close("closed by the peer");
        return 0;
    }
    if (const int e = WSAGetLastError(); e != WSAEWOULDBLOCK)
        close(errorText(e));
    return 0;
}
