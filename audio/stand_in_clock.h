// StandInClock: the show's clock once the sound device has gone away
// (unplugged, or its driver failed). It carries on from the device's last
// position in real time, 44100 frames per second, so the show keeps moving,
// silent, instead of freezing on its last frame.
//
// It counts time and nothing else: it plays no sound, and it does not notice
// the loss itself (MusicThread does, and hands over here).
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

class StandInClock {
public:
    using NowFn = int64_t (*)();  // a steady time in nanoseconds

    explicit StandInClock(NowFn now = steadyNanoseconds) : now_(now) {}

    // Takes over from a device that had played `fromFrames`. `running`: the
    // sound had been started, so time moves on at once; otherwise it waits
    // for run(). Called when the device goes away, before any other thread
    // may see active(), and again by a seek (from 0, as the clock is rebased).
    void takeOver(uint64_t fromFrames, bool running);
    // Starts the count now, for a loss before the sound was started or
    // after a pause; does nothing when the count already runs or nothing was
    // taken over.
    void run();
    // Stops the count where it stands, for a pause; run() goes on from there.
    void hold();
    // Back to inactive: the music has stopped.
    void clear() { active_.store(false); }

    // Any thread.
    bool active() const { return active_.load(std::memory_order_acquire); }
    // Frames played by now, counting on from the device's last position.
    uint64_t position() const;

    static int64_t steadyNanoseconds();

private:
    static constexpr int64_t kHeld = std::numeric_limits<int64_t>::min();

    // Caller holds mutex_.
    uint64_t countedLocked() const;

    NowFn now_;
    std::atomic<bool> active_{false};
    mutable std::mutex mutex_;  // the pair below, read together
    uint64_t baseFrames_ = 0;
    int64_t startNs_ = kHeld;  // when baseFrames_ was played; kHeld while waiting
};
