// The live show's connection to a sync editor over TCP (platform/tcp_client)
// as SyncLink drives it: what platform/webgl/web_socket_channel is in the
// page, natively.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/tcp_client.h"
#include "sync/sync_link.h"

// Starts connecting to `addresses` (TcpConnection::resolve's, not empty),
// each in turn.
std::unique_ptr<SyncChannel> openTcpChannel(const std::vector<TcpAddress>& addresses);
