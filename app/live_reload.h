// --watch: the live show follows its files. When the --project file (or the
// .rocket file of its sync keys) changes it is read and checked as at
// start-up and, if it loads, takes the place of
// the running graph at the same show time (the music goes on). When a stage
// file in --shader-dir changes (files named as in shaders/, with the prelude
// pieces in DIR/prelude/), every program that uses it is compiled again from
// the folder's files and the built-in ones for the rest; a program that
// compiles and links replaces the running one. Stage files in the folder
// also take the built-in ones' place at start.
//
// A file or a shader that fails leaves the last good version running; its
// message goes to stderr ("WATCH: ...") and stays in problem() (for the
// overlay's bar) until the next good save of that file.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/show_session.h"
#include "platform/file_watch.h"

class LiveReload {
public:
    // Starts watching what `options` names and applies --shader-dir's
    // stage files once. Null with a one-line message when a watch cannot be
    // set up.
    static std::unique_ptr<LiveReload> start(const Options& options, ShowSession& session, std::string* error);

    // Applies the changes since the last call; `showSeconds` goes in the
    // log line. Call before a frame, with the context current. True when a
    // file was taken (or refused): the picture or the bar changes.
    bool poll(ShowSession& session, double showSeconds);

    // Each unsolved problem in short (a shader's with the first line of its
    // log), joined; "" when all is well.
    std::string problem() const;

private:
    LiveReload() = default;
    void reloadProject(ShowSession& session, double showSeconds);
    void reloadShaders(ShowSession& session, const std::string& changedFile);
    void report(const std::string& key, const std::string& message);
    // The show's .rocket file is watched too, under whatever name it has now.
    bool watchSyncKeys(const ShowSession& session, std::string* error);

    std::unique_ptr<FileWatch> watch_;
    std::string projectFile_;
    std::string syncKeysFile_;
    std::string shaderDir_;
    std::map<std::string, std::string> problems_;  // by file (project) or program
};
