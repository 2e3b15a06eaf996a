// How an offline mode stopped by SIGINT or SIGTERM (platform/interrupt)
// says so: one line naming the signal and where it stopped, and the exit
// status a shell expects (130, 143).
#pragma once
#include <cstdint>
#include <string>

// Prints "TAG: stopped by SIGINT at frame N of M" (and "; " + `kept` when
// not empty) on stderr; returns the exit status for the signal.
int reportInterruption(const char* tag, int64_t done, int64_t total, const std::string& kept = {});

// The same for a run with no frames to count: "TAG: stopped by SIGTERM".
int reportInterruption(const char* tag);
