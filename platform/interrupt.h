// SIGINT and SIGTERM (Ctrl-C, a service manager's stop) for the offline
// modes, which never read window events: after catchInterrupts() the first
// such signal only sets a flag that their loops read between frames, so
// they can stop cleanly, keep what is done and say so. A second signal
// gives up at once: the file named by onSecondInterrupt() is removed, the
// line given there is printed, and the process exits with the signal's
// status.
// Not here: the live show, where SDL turns the signals into a quit event
// (platform/window reports it as WindowEvent::Interrupted).
#pragma once
#include <string>

// Installs the handlers (and keeps SDL from installing its own). Call once,
// on the main thread, before SDL starts.
void catchInterrupts();

// The first signal caught (SIGINT or SIGTERM), or 0. Any thread.
int interruptSignal();

// "SIGINT" or "SIGTERM".
const char* interruptName(int signal);

// The exit status for an end by `signal`: 128 + its number (130, 143), as
// shells report it.
int interruptExitStatus(int signal);

// What a second signal does before the process ends: removes `path` when
// it is not empty (a partial output that would look complete) and prints
// "TAG: SIGINT again: SAID" on stderr; when `path` is given but was not
// there to remove, "TAG: SIGINT again: ended at once" instead. An empty
// `tag` clears it: the process then ends without a word. Main thread; each
// call replaces the last.
void onSecondInterrupt(const std::string& tag, const std::string& said = {}, const std::string& path = {});
