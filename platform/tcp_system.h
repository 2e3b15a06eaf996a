// The system's side of platform/tcp_client, for tcp_client*.cpp only: its
// socket headers, and the few calls whose form differs between POSIX
// sockets and Winsock. A socket is an intptr_t, -1 for none.
#pragma once
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <string>

#include "platform/tcp_client.h"

namespace tcp_system {

// Readies the system's sockets (Winsock's start-up, once); false with a message.
bool start(std::string* error);

enum class Connect { Pending, Open, Failed };
// A non-blocking socket for `address` with its connect started; Failed with
// the system's reason (and -1 or the socket in `*socket`, to be closed).
Connect begin(const TcpAddress& address, intptr_t* socket, std::string* reason);
// Where a connect that begin() started stands now, without waiting.
Connect progress(intptr_t socket, std::string* reason);
void close(intptr_t socket);

}  // namespace tcp_system
