#include "audio/audio_clock.h"

#include "audio/music_buffer.h"

AudioClock::AudioClock(const std::atomic<WaveOut*>* device, int avOffsetMs, const StandInClock* standIn)
    : device_(device), standIn_(standIn), offsetFrames_(int64_t(avOffsetMs) * kMusicFramesPerSecond / 1000)
{
}

uint32_t AudioClock::framesPlayed() const
{
    uint64_t played = 0;
    if (standIn_ != nullptr && standIn_->active()) {
        played = standIn_->position();
    } else {
        const WaveOut* device = device_ != nullptr ? device_->load() : nullptr;
        if (device == nullptr)
            return 0;
        played = device->position();
    }
    const int64_t frames = int64_t(played) - offsetFrames_;
    return frames > 0 ? uint32_t(uint64_t(frames)) : 0;
}
