/*
 * Links a running show to a sync editor over TCP, so the editor can pause it, move it and have its
 * keys saved. For each frame SyncLinkTool first takes up what changed in the show, then polls the
 * link and carries out the editor's requests on the transport through EditedShow, then reports the
 * row if the show is playing. EditorSync holds the link and shares one timeline with it; the same
 * pointer is published in the context as linkTracks, and all three have to change together.
 */
#include "app/editor_sync.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "audio/music_buffer.h"
#include "sync/sync_player.h"

#include "platform/tcp_channel.h"
#include "project/sync_keys_file.h"

// The longest show time the clock counts (show/options.h's bound).
#include "app/command_line.h"

namespace {

void logLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

double steadySeconds()
{
    // Counts from an arbitrary start, so a value means something only against another one from
    // here; setting the system's clock does not make it jump.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The show as the editor moves it.
class EditedShow final : public SyncPlayer {
public:
    EditedShow(LiveContext& context, const SyncTempo& tempo) : context_(context), tempo_(tempo) {}
    bool paused() const override { return context_.transport->paused(); }
    void setPaused(bool paused) override { context_.transport->setPaused(paused, "SYNC"); }
    void seekToRow(uint32_t row) override
    {
        // The picture's first frame of that row.
        context_.transport->seekToPictureFrame(firstFrameOfRow(tempo_, row, kMusicFramesPerSecond));
        if (context_.verbose)
            std::fprintf(stderr, "SYNC: row %u at %.4f s\n", row, context_.transport->pictureSeconds());
    }
    uint32_t lastRow() const override { return lastShowRow(tempo_, context_.session->graph().endTime); }

private:
    LiveContext& context_;
    // A reference into the current timeline, so an EditedShow must not outlive it; followEditor
    // makes a new one for each poll.
    const SyncTempo& tempo_;
};

}  // namespace

// Writes host and port only on success. The last colon splits the text, so "[::1]:1338" gives host
// "::1" and port 1338.
bool parseSyncAddress(const std::string& text, std::string* host, uint16_t* port)
{
    const std::string given = text.empty() ? kDefaultSyncAddress : text;
    size_t colon = given.rfind(':');
    // Refuses text without a colon, without a host (":80") or without a port ("host:").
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
    // Checking p against end refuses trailing text such as "80x". The range check must come before
    // the cast to uint16_t, which would turn 65537 into 1.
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
    // Copied before the list is moved into the callback below, which keeps the addresses and so
    // needs no new lookup when it is called.
    const std::string where = resolved.front().text;
    auto open = [addresses = std::move(resolved)](std::string*) { return openTcpChannel(addresses); };
    sync->link_ = std::make_unique<SyncLink>(where, open, logLine, std::move(timeline), kMaxShowSeconds);
    return sync;
}

// The link and timeline_ must hold the same object: poll saves from timeline_, so with two of them
// the file would not get the keys the link works on.
void EditorSync::replaceTimeline(std::shared_ptr<SyncTimeline> timeline, const std::string& syncFile)
{
    syncFile_ = syncFile;
    timeline_ = timeline;
    link_->replaceTimeline(std::move(timeline));
}

EditorRequests EditorSync::poll(double nowSeconds, uint32_t showRows)
{
    EditorRequests requests = link_->poll(nowSeconds);
    // Saving is done here and its outcome logged, success or failure; the caller still gets the
    // requests, to carry out the rest.
    if (requests.save)
        logLine(saveEditorKeys(showFile_, syncFile_, *timeline_, showRows));
    return requests;
}

// Returns the line to log in every case. The two empty names are checked before a path is built
// from them.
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
    // Two tracks with 3 and 4 keys are reported as "7 keys of 2 tracks".
    size_t keys = 0;
    for (const SyncTrack& track : timeline.tracks)
        keys += track.keys.size();
    return "SYNC: saved " + std::to_string(keys) + " keys of " + std::to_string(timeline.tracks.size()) +
           " tracks to " + path.string();
}

// Starting from the transport's present count of moves keeps earlier moves from being reported as
// new. Any value of the environment variable turns the trace on, even an empty one.
SyncLinkTool::SyncLinkTool(LiveContext& context, std::unique_ptr<EditorSync> sync)
    : context_(context), sync_(std::move(sync)), moves_(context.transport->moves()),
      trace_(std::getenv("VANTORIX_SYNC_TRACE") != nullptr)
{
    context_.linkTracks = sync_->timeline();
}

void SyncLinkTool::followShow()
{
    const std::shared_ptr<SyncTimeline>& tracks = context_.session->syncTimeline();
    // Compares pointers, not contents: another timeline object counts as a change even if its keys
    // are equal.
    if (tracks != sync_->timeline()) {
        // An empty timeline stands in for a missing one, because followEditor reads the tempo
        // through this pointer without a check.
        sync_->replaceTimeline(tracks ? tracks : std::make_shared<SyncTimeline>(), context_.session->syncFile());
        context_.linkTracks = sync_->timeline();
    }
    if (context_.transport->moves() != moves_) {
        moves_ = context_.transport->moves();
        sync_->moved(pictureRow(context_));
    }
}

bool SyncLinkTool::followEditor()
{
    EditedShow show(context_, sync_->timeline()->tempo);
    // Rows count from 0, so a last row of 127 makes 128 rows.
    const bool changed = carryOutEditorRequests(sync_->poll(steadySeconds(), show.lastRow() + 1), show);
    // The editor's own moves are not told back to it.
    moves_ = context_.transport->moves();
    context_.syncEditorConnected = sync_->connected();
    // Keeps the time of the first change until a frame is presented, so later ones before that
    // frame do not shorten the measured delay.
    if (changed && trace_ && commandAt_ < 0)
        commandAt_ = steadySeconds();
    return changed;
}

void SyncLinkTool::beforeFrame()
{
    // Must run before followEditor, which overwrites moves_ with the current count: in the other
    // order a move made in the show would never reach the editor. The pause is tested last because
    // the editor may just have changed it.
    followShow();
    followEditor();
    if (!context_.transport->paused())
        sync_->playing(pictureRow(context_));
}

// The result tells only of changes the editor made; what followShow took up does not count.
bool SyncLinkTool::pollPaused()
{
    followShow();
    return followEditor();
}

void SyncLinkTool::afterPresent()
{
    if (!trace_)
        return;
    const double now = steadySeconds();
    if (commandAt_ >= 0)
        std::fprintf(stderr, "SYNC: trace: command taken at %.6f s, frame presented at %.6f s, the one before at "
                             "%.6f s\n",
                     commandAt_, now, lastPresent_);
    // A negative time means no command is waiting. lastPresent_ is updated only after the trace
    // line, which needs the time of the frame before.
    commandAt_ = -1.0;
    lastPresent_ = now;
}
