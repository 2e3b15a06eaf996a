// --sync in the live show: the link to a sync editor (sync/sync_link.h) over
// a TCP connection, its lines on stderr, and the editor's SAVE_TRACKS, which
// writes the player's keys into the show's .rocket file. What the editor
// asks of the player (pause, a row) the show's host carries out.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/live_context.h"
#include "app/live_tool.h"
#include "sync/sync_link.h"

class EditorSync {
public:
    // The editor at `address` ("HOST:PORT"; the name is looked up now, the
    // connection is made by poll()). `showFile` is the --project file the
    // .rocket file is named relative to. Null with a one-line message when
    // the address has no host.
    static std::unique_ptr<EditorSync> start(const std::string& address, const std::string& showFile,
                                             std::shared_ptr<SyncTimeline> timeline, const std::string& syncFile,
                                             std::string* error);

    // What the editor asked for since the last call (keys are in the
    // timeline already); SAVE_TRACKS has been carried out, for a show of
    // `showRows` rows.
    EditorRequests poll(double nowSeconds, uint32_t showRows);
    void playing(double row) { link_->playing(row); }
    void moved(double row) { link_->moved(row); }
    // After a reload: the show's new timeline and .rocket file name.
    void replaceTimeline(std::shared_ptr<SyncTimeline> timeline, const std::string& syncFile);

    bool connected() const { return link_->connected(); }
    const std::shared_ptr<SyncTimeline>& timeline() const { return timeline_; }

private:
    EditorSync() = default;

    std::unique_ptr<SyncLink> link_;
    std::shared_ptr<SyncTimeline> timeline_;
    std::string showFile_;
    std::string syncFile_;
};

// The editor's SAVE_TRACKS: the timeline's keys into the .rocket file
// `syncFile` names beside `showFile`, and the one SYNC line that says what
// was written or why nothing was. A packed show has no show file beside
// which a .rocket file lies: nothing is written, and the show plays on.
// `showRows`: the rows the show spans (project/sync_keys_file.h).
std::string saveEditorKeys(const std::string& showFile, const std::string& syncFile, const SyncTimeline& timeline,
                           uint32_t showRows);

// The sync link as a tool of the live show: before each frame, and between
// events while paused, it carries out what the editor asked (through the
// context's transport) and tells the editor where the show is, after any
// move another tool made and while it plays. A reload that brings other
// tracks (or none) goes to the link. VANTORIX_SYNC_TRACE=1
// (bench/sync_latency.py): when an editor's command was taken, and when the
// first frame drawn after it went on screen, on the steady clock.
class SyncLinkTool final : public LiveTool {
public:
    SyncLinkTool(LiveContext& context, std::unique_ptr<EditorSync> sync);

    bool takeEvent(WindowEvent) override { return false; }
    void beforeFrame() override;
    void afterFrame() override {}
    void afterPresent() override;
    bool wantsFrame() const override { return false; }
    bool followsOutside() const override { return true; }
    bool pollPaused() override;

private:
    // Tracks of a reload to the link, and moves made since to the editor.
    void followShow();
    // Carries out what the editor asked; true when the picture changes.
    bool followEditor();

    LiveContext& context_;
    std::unique_ptr<EditorSync> sync_;
    uint64_t moves_ = 0;
    const bool trace_;
    double commandAt_ = -1.0;
    double lastPresent_ = 0.0;
};

// "HOST:PORT", "[IPV6]:PORT" or "" (127.0.0.1:1338) into its parts; false
// when it is none of these.
bool parseSyncAddress(const std::string& text, std::string* host, uint16_t* port);
inline constexpr const char* kDefaultSyncAddress = "127.0.0.1:1338";
