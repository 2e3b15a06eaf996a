// A listening TCP socket on 127.0.0.1 for the client's tests: the program
// has no server of its own (editors listen, the player connects), so the
// tests make one with the system's calls, as a peer would.
#pragma once
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
using TestSocket = SOCKET;
inline void closeTestSocket(TestSocket s)
{
    closesocket(s);
}
inline void startTestSockets()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using TestSocket = int;
inline void closeTestSocket(TestSocket s)
{
    close(s);
}
inline void startTestSockets() {}
#endif

#include <cstdint>

class TestListener {
public:
    // Listening with room for `backlog` connections not yet accepted (0: one
    // on Linux, after which a connect is not answered at all).
    explicit TestListener(int backlog = 8)
    {
        startTestSockets();
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(socket_, backlog);
        socklen_t length = sizeof a;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~TestListener() { stop(); }
    TestListener(const TestListener&) = delete;
    TestListener& operator=(const TestListener&) = delete;

    uint16_t port() const { return port_; }
    // Closes the socket: its port refuses connections from then on.
    void stop()
    {
        if (open_)
            closeTestSocket(socket_);
        open_ = false;
    }

private:
    TestSocket socket_;
    uint16_t port_ = 0;
    bool open_ = true;
};
