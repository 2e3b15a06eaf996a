#include "platform/interrupt.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// What a second signal does, fixed before it is published: the handler
// reads it through one atomic pointer and never sees it change.
struct SecondSignal {
    std::string tag;
    std::string said;
    std::string path;
};

std::atomic<int> g_first{0};
std::atomic<const SecondSignal*> g_second{nullptr};
static_assert(std::atomic<const SecondSignal*>::is_always_lock_free);
// Every one ever published stays until the process ends: a handler may
// still be reading one that has been replaced.
std::mutex g_keptMutex;
std::vector<std::unique_ptr<SecondSignal>> g_kept;

void say(const char* text)
{
    // write(2) is safe in a handler; stdio is not.
    const size_t n = std::strlen(text);
    if (n > 0 && ::write(STDERR_FILENO, text, static_cast<unsigned>(n)) < 0)
        return;
}

void onSignal(int signal)
{
    int expected = 0;
    if (g_first.compare_exchange_strong(expected, signal)) {
        // Windows' C runtime resets the handler after each signal.
        std::signal(signal, onSignal);
        return;
    }
    if (const SecondSignal* second = g_second.load(std::memory_order_acquire)) {
        const bool removed = !second->path.empty() && ::unlink(second->path.c_str()) == 0;
        say(second->tag.c_str());
        say(": ");
        say(interruptName(signal));
        say(" again: ");
        say(removed || second->path.empty() ? second->said.c_str() : "ended at once");
        say("\n");
    }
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

void onSecondInterrupt(const std::string& tag, const std::string& said, const std::string& path)
{
    if (tag.empty()) {
        g_second.store(nullptr, std::memory_order_release);
        return;
    }
    auto second = std::make_unique<SecondSignal>(SecondSignal{tag, said, path});
    const SecondSignal* published = second.get();
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        g_kept.push_back(std::move(second));
    }
    g_second.store(published, std::memory_order_release);
}
