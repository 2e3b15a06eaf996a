// AudioClock: the show's clock read from the wave device, as heard, shifted
// by a calibration offset, running smoothly between the device's callbacks.
//
// At each callback the device stamps the frames handed to it so far and a
// steady time. The clock is the frames before the last callback minus the
// output latency plus the steady time elapsed since, at the pace the device
// takes sound (measured from its callbacks over half-second windows,
// smoothed, within kMinRate..kMaxRate of 44100 frames per second, 44100 until
// measured), so a device slower or faster than its nominal rate does not
// make the clock wait at its bound or lag at every callback. It never passes
// what has been handed minus the latency, never goes back, holds still while
// the device is paused or stopped, and is pulled back to the callbacks' line
// by running at most kMaxSlew faster or slower than that pace rather than
// jumped, unless it lags by more than kJumpFrames: gently for the callbacks'
// own unevenness, at the bound for the lag a wait at the handed sound left.
//
// It reads 0 while no device is open or nothing has played, so without music
// the show stands at its first moment (or where a seek put it). Once the device has gone away
// mid-show, it reads the StandInClock instead, which carries on from the
// device's last position in real time.
//
// It only reads; it never starts, stops or waits for the device. The steady
// time comes from a function the tests replace.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "audio/music_buffer.h"
#include "audio/section_loop.h"
#include "audio/stand_in_clock.h"
#include "graph/clock.h"
#include "platform/wave_out.h"

// The frames an --av-offset of `ms` shifts the picture by.
inline int64_t avOffsetFrames(int ms)
{
    return int64_t(ms) * kMusicFramesPerSecond / 1000;
}

class AudioClock final : public Clock {
public:
    using NowFn = StandInClock::NowFn;

    // A lag beyond this is made up at once (a start, a long stall).
    static constexpr double kJumpFrames = 44100 * 0.25;
    // How far the clock's pace may stray from the device's while it slews.
    static constexpr double kMaxSlew = 0.1;
    // An ordinary gap to the callbacks' line closes with this time constant
    // (within kMaxSlew); the lag a wait for a late callback leaves closes at
    // kMaxSlew.
    static constexpr double kSlewSeconds = 0.25;
    // The measured pace of the device, as a share of 44100 frames per second,
    // is kept within these bounds; the first window sets it, each later one
    // moves it kRateWeight of the way.
    static constexpr double kMinRate = 0.8;
    static constexpr double kMaxRate = 1.2;
    static constexpr double kRateWeight = 0.5;
    static constexpr int64_t kRateWindowNs = 500'000'000;

    AudioClock() = default;
    // `device` is the player's handle to the open device (null while none is
    // open) and must outlive the clock. A positive `avOffsetMs` shows each
    // moment that much later (for sound heard later than the device reports),
    // a negative one earlier.
    // `standIn`, when given, must outlive the clock too; it counts while active.
    AudioClock(const std::atomic<WaveOut*>* device, int avOffsetMs, const StandInClock* standIn = nullptr,
               NowFn now = StandInClock::steadyNanoseconds);
    AudioClock(const AudioClock&) = delete;
    AudioClock& operator=(const AudioClock&) = delete;

    // Points a default-made clock at a device (same meaning as the constructor).
    void attach(const std::atomic<WaveOut*>* device, int avOffsetMs, const StandInClock* standIn = nullptr,
                NowFn now = StandInClock::steadyNanoseconds);

    // Main thread, once the device has been reset to play from show frame
    // `showFrames` (or with no device at all): the clock reads that frame and
    // runs on from there as the device plays. The one way it goes back,
    // besides a section loop: with `section` active the clock reads the
    // section folded as the ring plays it (see section_loop.h), the picture
    // (the offset applied first) and the music alike.
    void seekTo(uint64_t showFrames, const SectionLoop& section = {});
    SectionLoop section() const;

    // Any thread. Wraps after 2^32 frames, about 27 hours.
    uint32_t framesPlayed() const override;
    // The offset framesPlayed() applies: 0 until attached to a device.
    int avOffsetMs() const { return avOffsetMs_.load(); }
    // Any thread: the same reading in frames with its fraction, before the
    // offset is applied and without the wrap (for measuring the clock and
    // for seeking relative to it).
    double position() const;

private:
    // Frames since the last seek and the show frame of that seek, read
    // together; false while no device is open (and no stand-in counts).
    bool read(double* frames, uint64_t* base, SectionLoop* section) const;
    // Caller holds mutex_: the running estimate starts over at `nowNs`.
    void restartEstimate(int64_t nowNs);
    double advance(const WaveTiming& timing, int64_t now) const;
    void measureRate(const WaveTiming& timing) const;

    const std::atomic<WaveOut*>* device_ = nullptr;
    const StandInClock* standIn_ = nullptr;
    NowFn now_ = StandInClock::steadyNanoseconds;
    int64_t offsetFrames_ = 0;
    std::atomic<int> avOffsetMs_{0};
    uint64_t baseFrames_ = 0;  // show frame of the last seek
    SectionLoop section_;      // the loop the last seek set

    mutable std::mutex mutex_;  // the running estimate below
    mutable bool started_ = false;
    mutable double value_ = 0.0;
    mutable int64_t lastNs_ = 0;
    mutable bool waiting_ = false;     // the last reading stood at the handed sound
    mutable bool catchingUp_ = false;  // making up the lag such a wait left
    // The device's pace and the callback its current window started at.
    mutable double rate_ = 1.0;
    mutable bool measuredRate_ = false;
    mutable bool anchored_ = false;
    mutable int64_t anchorNs_ = 0;
    mutable uint64_t anchorFrames_ = 0;
};
