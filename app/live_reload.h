// --watch: the live show follows its files. When the --project file (or the
// .rocket file of its sync keys) changes it is read and checked as at
// start-up and, if it loads, takes the place of the running graph at the
// same show time (the music goes on). When a file of --shader-dir changes
// (stage files named as in shaders/, prelude pieces in DIR/prelude/), each
// program that uses it is compiled again, once for all the files one poll
// brings (render/shader_folder.h); a program that compiles and links
// replaces the running one. Files the shaders do not read (an editor's swap
// and backup files) change nothing. Lost notices reload everything.
//
// A file or a shader that fails leaves the last good version running; its
// whole message goes to stderr once ("WATCH: ...") and stays in problem()
// (for the error panel) until the next good save of that file.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/live_context.h"
#include "app/live_tool.h"
#include "app/watch_problems.h"
#include "platform/file_watch.h"
#include "show/show_session.h"

class LiveReload {
public:
    // Starts watching what `options` names (the session compiled from
    // --shader-dir's folder `shaders` already). Null with a one-line message
    // when a watch cannot be set up.
    static std::unique_ptr<LiveReload> start(const Options& options, ShowSession& session, ShaderFolder* shaders,
                                             std::string* error);

    // Applies the changes since the last call; `showSeconds` goes in the
    // log line. Call before a frame, with the context current. True when a
    // file was taken (or refused): the picture or the bar changes.
    bool poll(ShowSession& session, double showSeconds);

    // Each unsolved problem whole (a shader's with the driver's log), a
    // blank line between them; "" when all is well.
    std::string problem() const;

    // Saves of the project file whose bytes this says are the player's own
    // (the editor's) are not read back.
    void setOwnSave(std::function<bool(std::string_view)> ownSave) { ownSave_ = std::move(ownSave); }
    // How many outside changes of the project file were taken or refused.
    uint64_t projectChanges() const { return projectChanges_; }

private:
    LiveReload() = default;
    void reloadProject(ShowSession& session, double showSeconds);
    // The show's .rocket file is watched too, under whatever name it has now.
    bool watchSyncKeys(const ShowSession& session, std::string* error);

    std::unique_ptr<FileWatch> watch_;
    std::string projectFile_;
    std::string syncKeysFile_;
    std::string shaderDir_;
    ShaderFolder* shaders_ = nullptr;
    WatchProblems problems_;
    std::function<bool(std::string_view)> ownSave_;
    uint64_t projectChanges_ = 0;
};

// Live reload as a tool of the live show: before each frame, and between
// events while paused, it takes the saves; its problems go to the context
// (for the overlay and the Problems panel), and a save of the --project
// file that is not the editor's own counts as an outside change there.
class LiveReloadTool final : public LiveTool {
public:
    LiveReloadTool(LiveContext& context, std::unique_ptr<LiveReload> live);

    bool takeEvent(WindowEvent) override { return false; }
    void beforeFrame() override { follow(); }
    void afterFrame() override {}
    bool wantsFrame() const override { return false; }
    bool followsOutside() const override { return true; }
    bool pollPaused() override { return follow(); }

private:
    bool follow();
    LiveContext& context_;
    std::unique_ptr<LiveReload> live_;
};
