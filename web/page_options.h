// The page's URL parameters as the program's options. Platform-free, so the
// parsing is tested natively; web/page.cpp asks the browser for the values.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Where a sync editor offers its WebSocket.
struct SyncUrl {
    bool secure = false;  // wss://
    std::string host;     // a name, IPv4 address or bracketed IPv6 address
    uint16_t port = 0;
    std::string text() const { return (secure ? "wss://" : "ws://") + host + ":" + std::to_string(port); }
};

// The WebSocket the sync editors offer beside their TCP port.
inline constexpr const char* kDefaultSyncUrl = "ws://127.0.0.1:1339";

struct PageOptions {
    // Test hook: ?t=SECONDS draws the one frame at that moment and publishes it.
    std::optional<double> frameAt;
    // Benchmark: ?bench=N times N frames spread over the 128 s cycle.
    int benchmarkFrames = 0;
    // ?bench=N&profile: the benchmark also times each drawing node and the
    // same passes drawn by a bare loop (with a wait for the GPU after each).
    bool profile = false;
    int width = 0;   // ?size=WxH, 0 when absent
    int height = 0;
    // ?scale=F: the canvas's pixels per CSS pixel of the window (default 1,
    // the window's own resolution). Applies to the live show.
    double scale = 1.0;
    // ?project=NAME: the compiled show (a ProjectBlob file served beside the
    // page) played in place of the invitation; "" for the invitation.
    std::string project;
    // ?sync=ws://HOST:PORT (or wss://; empty: kDefaultSyncUrl): the sync
    // editor the live show follows.
    std::optional<SyncUrl> sync;
    // ?edit: the live show opens with the editor's panels over it (F2 opens
    // and closes them in any live show).
    bool edit = false;
    std::string error;  // a malformed parameter, for the status line
};

// The value of one parameter, or nothing when the URL lacks it ("" for a
// bare name such as ?profile).
using PageParam = std::function<std::optional<std::string>(const char* name)>;

PageOptions parsePageOptions(const PageParam& param);

// Parses "480x202" (both above 0, at most 16384); false otherwise.
bool parsePageSize(const std::string& text, int* width, int* height);

// "ws://HOST:PORT" or "wss://HOST:PORT" ("" is kDefaultSyncUrl); false with
// a one-line reason otherwise (a path, user, query or another scheme
// included: the page connects to an editor, nothing else).
bool parseSyncUrl(const std::string& text, SyncUrl* url, std::string* error);

// True for a host on this machine (localhost, 127.x.x.x, [::1]): a page
// served over https may still reach such a ws:// editor.
bool isLoopbackHost(const std::string& host);

// "" when `name` is a file name a page may fetch from beside itself
// (letters, digits, '.', '_' and '-', not starting with '.', at most 255
// bytes), else why not.
std::string projectNameProblem(const std::string& name);
