// The page's connection to a sync editor: a browser WebSocket (the editors
// offer one beside their TCP port). The player's greeting goes as a text
// message and each command after it as a binary message of its own; what
// arrives (binary messages, or text ones) is read as one stream of bytes,
// as over TCP, so SyncLink drives it like a socket.
#pragma once
#include <memory>
#include <string>

#include "sync/sync_link.h"

// `url` is ws://HOST:PORT or wss://HOST:PORT that browserUrlProblem() takes.
// Null with a message when the browser cannot make the socket.
std::unique_ptr<SyncChannel> openWebSocketChannel(const std::string& url, std::string* error);

// What the browser's URL parser says against `url` ("" when it takes it):
// the WebSocket's constructor throws on such an address, and nothing in the
// page could catch that (the frame loop would stop), so it is asked first.
std::string browserUrlProblem(const std::string& url);

// True when the page itself was served over https (a ws:// editor that is
// not on this machine is then refused by the browser).
bool pageIsSecure();
