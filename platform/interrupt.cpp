#include "platform/interrupt.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> g_first{0};
// Read by the handler: a fixed buffer, never reallocated while handlers run.
char g_removeOnSecond[4096] = {};

void onSignal(int signal)
{
    int expected = 0;
    if (g_first.compare_exchange_strong(expected, signal)) {
        // Windows' C runtime resets the handler after each signal.
        std::signal(signal, onSignal);
        return;
    }
    if (g_removeOnSecond[0] != '\0')
        std::remove(g_removeOnSecond);  // unlink(2) underneath: safe in a handler
    std::_Exit(interruptExitStatus(signal));
}

}  // namespace

void catchInterrupts()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

int interruptSignal()
{
    return g_first.load();
}

const char* interruptName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

int interruptExitStatus(int signal)
{
    // Windows numbers SIGTERM 22; shells everywhere say 143 for it.
    return signal == SIGINT ? 130 : signal == SIGTERM ? 143 : 128 + signal;
}

void removeOnSecondInterrupt(const std::string& path)
{
    // The first byte is written last, so a handler running meanwhile sees
    // either no name or the whole new one.
    const size_t n = std::min(path.size(), sizeof g_removeOnSecond - 1);
    g_removeOnSecond[0] = '\0';
    if (n == 0)
        return;
    std::memcpy(g_removeOnSecond + 1, path.data() + 1, n - 1);
    g_removeOnSecond[n] = '\0';
    g_removeOnSecond[0] = path[0];
}
