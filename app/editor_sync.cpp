#include "app/editor_sync.h"

#include <charconv>
#include <cstdio>

#include "platform/tcp_channel.h"
#include "project/sync_keys_file.h"

// The longest show time the clock counts (show/options.h's bound).
#include "app/command_line.h"

namespace {

void logLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

bool parseSyncAddress(const std::string& text, std::string* host, uint16_t* port)
{
    const std::string given = text.empty() ? kDefaultSyncAddress : text;
    size_t colon = given.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == given.size())
        return false;
    std::string name = given.substr(0, colon);
    if (name.front() == '[') {
        if (name.back() != ']' || name.size() < 3)
            return false;
        name = name.substr(1, name.size() - 2);
    } else if (name.find(':') != std::string::npos) {
        return false;  // an IPv6 address goes in brackets
    }
    unsigned value = 0;
    const char* digits = given.data() + colon + 1;
    const char* end = given.data() + given.size();
    auto [p, ec] = std::from_chars(digits, end, value);
    if (ec != std::errc() || p != end || value == 0 || value > 65535)
        return false;
    *host = name;
    *port = uint16_t(value);
    return true;
}

std::unique_ptr<EditorSync> EditorSync::start(const std::string& address, const std::string& showFile,
                                              std::shared_ptr<SyncTimeline> timeline, const std::string& syncFile,
                                              std::string* error)
{
    std::string host;
    uint16_t port = 0;
    if (!parseSyncAddress(address, &host, &port)) {
        *error = "--sync needs HOST:PORT, got '" + address + "'";
        return nullptr;
    }
    std::vector<TcpAddress> resolved = TcpConnection::resolve(host, port, error);
    if (resolved.empty())
        return nullptr;
    std::unique_ptr<EditorSync> sync(new EditorSync);
    sync->timeline_ = timeline;
    sync->showFile_ = showFile;
    sync->syncFile_ = syncFile;
    const std::string where = resolved.front().text;
    auto open = [addresses = std::move(resolved)](std::string*) { return openTcpChannel(addresses); };
    sync->link_ = std::make_unique<SyncLink>(where, open, logLine, std::move(timeline), kMaxShowSeconds);
    return sync;
}

void EditorSync::replaceTimeline(std::shared_ptr<SyncTimeline> timeline, const std::string& syncFile)
{
    syncFile_ = syncFile;
    timeline_ = timeline;
    link_->replaceTimeline(std::move(timeline));
}

EditorRequests EditorSync::poll(double nowSeconds, uint32_t showRows)
{
    EditorRequests requests = link_->poll(nowSeconds);
    if (requests.save)
        logLine(saveEditorKeys(showFile_, syncFile_, *timeline_, showRows));
    return requests;
}

std::string saveEditorKeys(const std::string& showFile, const std::string& syncFile, const SyncTimeline& timeline,
                           uint32_t showRows)
{
    if (syncFile.empty())
        return "SYNC: the editor asked to save, but the show names no .rocket file; nothing written";
    if (showFile.empty())
        return "SYNC: the editor asked to save, but a packed show has no .rocket file to write; the keys stay in "
               "the editor (save them there, into the show's own .rocket file, and pack the show again)";
    const std::filesystem::path path = syncKeysPath(showFile, syncFile);
    std::string error;
    if (!saveSyncKeys(showFile, syncFile, timeline.tracks, showRows, &error))
        return "SYNC: the editor asked to save: " + error;
    size_t keys = 0;
    for (const SyncTrack& track : timeline.tracks)
        keys += track.keys.size();
    return "SYNC: saved " + std::to_string(keys) + " keys of " + std::to_string(timeline.tracks.size()) +
           " tracks to " + path.string();
}
