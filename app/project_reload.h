// --watch's project: the --project file read and checked as at start-up
// (project/show_file.h), and refused when its end is not after the show's
// time now (it would end the show at once); a show that passes takes the
// place of the session's graph at the same time. A refusal leaves the last
// good version running with a problem under the file's name.
#pragma once
#include <string>

#include "app/watch_problems.h"
#include "show/show_session.h"

// True when the file was taken.
bool reloadShowProject(ShowSession& session, const std::string& projectFile, double showSeconds,
                       WatchProblems& problems);
