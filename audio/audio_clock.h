// AudioClock: the show's clock read from the wave device: frames played, as
// heard, shifted by a calibration offset. It reads 0 while no device is open,
// so without music the show stands at its first moment. Once the device has
// gone away mid-show, it reads the StandInClock instead, which carries on
// from the device's last position in real time.
//
// It only reads; it never starts, stops or waits for the device.
#pragma once
#include <atomic>
#include <cstdint>

#include "audio/stand_in_clock.h"
#include "graph/clock.h"
#include "platform/wave_out.h"

class AudioClock final : public Clock {
public:
    AudioClock() = default;
    // `device` is the player's handle to the open device (null while none is
    // open) and must outlive the clock. A positive `avOffsetMs` shows each
    // moment that much later (for sound heard later than the device reports),
    // a negative one earlier.
    // `standIn`, when given, must outlive the clock too; it counts while active.
    AudioClock(const std::atomic<WaveOut*>* device, int avOffsetMs, const StandInClock* standIn = nullptr);

    // Any thread. Wraps after 2^32 frames, about 27 hours.
    uint32_t framesPlayed() const override;

private:
    const std::atomic<WaveOut*>* device_ = nullptr;
    const StandInClock* standIn_ = nullptr;
    int64_t offsetFrames_ = 0;
};
