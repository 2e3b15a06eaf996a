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
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/watch_problems.h"
#include "platform/file_watch.h"
#include "show/show_session.h"

class LiveReload {
public:
    // Starts watching what `options` names (the session compiled from
    // --shader-dir already). Null with a one-line message when a watch
    // cannot be set up.
    static std::unique_ptr<LiveReload> start(const Options& options, ShowSession& session, std::string* error);

    // Applies the changes since the last call; `showSeconds` goes in the
    // log line. Call before a frame, with the context current. True when a
    // file was taken (or refused): the picture or the bar changes.
    bool poll(ShowSession& session, double showSeconds);

    // Each unsolved problem whole (a shader's with the driver's log), a
    // blank line between them; "" when all is well.
    std::string problem() const;

private:
    LiveReload() = default;
    void reloadProject(ShowSession& session, double showSeconds);
    // The show's .rocket file is watched too, under whatever name it has now.
    bool watchSyncKeys(const ShowSession& session, std::string* error);

    std::unique_ptr<FileWatch> watch_;
    std::string projectFile_;
    std::string syncKeysFile_;
    std::string shaderDir_;
    WatchProblems problems_;
};
