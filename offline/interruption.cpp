/*
 * Both forms print one line and return the exit status for the caller to pass on. They expect a
 * signal to have arrived already.
 */
#include "offline/interruption.h"

#include <cstdio>

#include "platform/interrupt.h"

int reportInterruption(const char* tag, int64_t done, int64_t total, const std::string& kept)
{
    // Read once, so the name printed and the status returned agree.
    const int signal = interruptSignal();
    std::fprintf(stderr, "%s: stopped by %s at frame %lld of %lld%s%s\n", tag, interruptName(signal),
                 static_cast<long long>(done), static_cast<long long>(total), kept.empty() ? "" : "; ",
                 kept.c_str());
    return interruptExitStatus(signal);
}

int reportInterruption(const char* tag)
{
    const int signal = interruptSignal();
    std::fprintf(stderr, "%s: stopped by %s\n", tag, interruptName(signal));
    return interruptExitStatus(signal);
}
