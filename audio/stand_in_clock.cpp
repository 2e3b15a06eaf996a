/*
 * Counts frames as a base plus the steady time since a start stamp; while held, only the base
 * counts. The mutex keeps that pair consistent, and the atomic flag decides whether run() and
 * hold() act at all.
 */
#include "audio/stand_in_clock.h"

#include <chrono>

#include "audio/music_buffer.h"

void StandInClock::takeOver(uint64_t fromFrames, bool running)
{
    {
        std::lock_guard lock(mutex_);
        baseFrames_ = fromFrames;
        startNs_ = running ? now_() : kHeld;
    }
    // Set after the pair is written, so a thread that sees active() also finds the new base.
    active_.store(true, std::memory_order_release);
}

void StandInClock::run()
{
    if (!active())
        return;
    std::lock_guard lock(mutex_);
    if (startNs_ == kHeld)
        startNs_ = now_();
}

void StandInClock::hold()
{
    if (!active())
        return;
    std::lock_guard lock(mutex_);
    // Counted before startNs_ becomes kHeld, or the time since the start would be lost.
    baseFrames_ = countedLocked();
    startNs_ = kHeld;
}

uint64_t StandInClock::position() const
{
    std::lock_guard lock(mutex_);
    return countedLocked();
}

uint64_t StandInClock::countedLocked() const
{
    if (startNs_ == kHeld)
        return baseFrames_;
    const int64_t elapsed = now_() - startNs_;
    if (elapsed <= 0)
        return baseFrames_;
    // Whole seconds and the rest apart: no overflow however long it runs.
    constexpr int64_t kNsPerSecond = 1'000'000'000;
    const uint64_t seconds = uint64_t(elapsed / kNsPerSecond);
    const uint64_t rest = uint64_t(elapsed % kNsPerSecond);
    // At 44100 frames per second, 2.5 s gives 88200 + 22050 = 110250.
    return baseFrames_ + seconds * kMusicFramesPerSecond + rest * kMusicFramesPerSecond / kNsPerSecond;
}

int64_t StandInClock::steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
