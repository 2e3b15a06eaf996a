#include "audio/stand_in_clock.h"

#include <chrono>

#include "audio/music_buffer.h"

void StandInClock::takeOver(uint64_t fromFrames, bool running)
{
    baseFrames_.store(fromFrames);
    startNs_.store(running ? now_() : kHeld);
    active_.store(true, std::memory_order_release);
}

void StandInClock::run()
{
    if (!active())
        return;
    int64_t held = kHeld;
    startNs_.compare_exchange_strong(held, now_());
}

uint64_t StandInClock::position() const
{
    const uint64_t base = baseFrames_.load();
    const int64_t start = startNs_.load();
    if (start == kHeld)
        return base;
    const int64_t elapsed = now_() - start;
    if (elapsed <= 0)
        return base;
    // Whole seconds and the rest apart: no overflow however long it runs.
    constexpr int64_t kNsPerSecond = 1'000'000'000;
    const uint64_t seconds = uint64_t(elapsed / kNsPerSecond);
    const uint64_t rest = uint64_t(elapsed % kNsPerSecond);
    return base + seconds * kMusicFramesPerSecond + rest * kMusicFramesPerSecond / kNsPerSecond;
}

int64_t StandInClock::steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
