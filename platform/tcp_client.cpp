/*
 * Runs a connection through Connecting, Open and Closed without a thread of its own: after open()
 * it moves on only when the caller calls state(), send() or receive(). state() polls the pending
 * connect and turns to the next address when needed, while bytes sent meanwhile wait in outgoing_
 * until flush() can hand them to the socket. Closed is final, and the last socket is released by
 * the destructor.
 */
#include "platform/tcp_client.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/tcp_system.h"

// What both systems share: the lookup, the order of the addresses, the state
// and the queue of what is to be sent.

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TcpAddress tcpAddress(const std::string& host, uint16_t port, const void* address, size_t length, int family)
{
    TcpAddress a;
    // An IPv6 host has colons of its own, so brackets keep the port apart: ::1 with 1338 gives
    // [::1]:1338.
    a.text = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    std::memcpy(a.bytes, address, std::min(length, sizeof a.bytes));
    a.length = int(std::min(length, sizeof a.bytes));
    a.family = family;
    return a;
}

std::vector<TcpAddress> TcpConnection::resolve(const std::string& host, uint16_t port, std::string* error)
{
    // Winsock must be running before getaddrinfo can be used.
    if (!tcp_system::start(error))
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
        if (error)
            *error = "cannot find the address of " + host + ": " + gai_strerror(e);
        return {};
    }
    std::vector<TcpAddress> addresses;
    for (const addrinfo* a = found; a; a = a->ai_next)
        addresses.push_back(tcpAddress(host, port, a->ai_addr, size_t(a->ai_addrlen), a->ai_family));
    freeaddrinfo(found);
    return addresses;
}

std::unique_ptr<TcpConnection> TcpConnection::open(std::vector<TcpAddress> addresses)
{
    std::unique_ptr<TcpConnection> c(new TcpConnection);
    c->addresses_ = std::move(addresses);
    c->reason_ = "no address";
    c->connectNext();
    return c;
}

TcpConnection::~TcpConnection()
{
    tcp_system::close(socket_);
}

void TcpConnection::connectNext()
{
    while (next_ < addresses_.size()) {
        // Drops the socket of the previous attempt, including one that begin() left behind on
        // failure; closing -1 does nothing.
        tcp_system::close(socket_);
        socket_ = -1;
        switch (tcp_system::begin(addresses_[next_++], &socket_, &reason_)) {
        case tcp_system::Connect::Open:
            state_ = State::Open;
            return;
        case tcp_system::Connect::Pending:
            startedAt_ = steadySeconds();
            return;
        case tcp_system::Connect::Failed:
            break;
        }
    }
    close(reason_);
}

TcpConnection::State TcpConnection::state()
{
    if (state_ == State::Connecting) {
        switch (tcp_system::progress(socket_, &reason_)) {
        case tcp_system::Connect::Open:
            state_ = State::Open;
            break;
        case tcp_system::Connect::Failed:
            connectNext();
            break;
        // With two addresses next_ is 1 during the first attempt, so that one is dropped after a
        // second without an answer; during the second attempt next_ is 2, and the system's own
        // time-out decides.
        case tcp_system::Connect::Pending:
            // A host that drops packets keeps a connect waiting for minutes:
            // the next address may answer.
            if (next_ < addresses_.size() && steadySeconds() - startedAt_ > kNextAddressSeconds) {
                reason_ = "no answer";
                connectNext();
            }
            break;
        }
    }
    // Tested apart from the switch, so a connect that has just finished sends its queued bytes in
    // the same call.
    if (state_ == State::Open)
        flush();
    return state_;
}

void TcpConnection::close(std::string reason)
{
    // The first reason stands: closing again changes nothing.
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
