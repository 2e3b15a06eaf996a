#include "platform/tcp_client.h"

#include <algorithm>
#include <cstring>

// What both systems share: the state and the queue of what is to be sent.
// The system calls are in tcp_client_posix.cpp and tcp_client_win32.cpp.

TcpAddress tcpAddress(const std::string& host, uint16_t port, const void* address, size_t length, int family)
{
    TcpAddress a;
    a.text = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    std::memcpy(a.bytes, address, std::min(length, sizeof a.bytes));
    a.length = int(std::min(length, sizeof a.bytes));
    a.family = family;
    return a;
}

void TcpConnection::close(std::string reason)
{
    if (state_ == State::Closed)
        return;
    state_ = State::Closed;
    reason_ = std::move(reason);
    outgoing_.clear();
}

void TcpConnection::send(std::string_view bytes)
{
    if (state_ == State::Closed)
        return;
    outgoing_.append(bytes);
    if (state_ == State::Open)
        flush();
}
