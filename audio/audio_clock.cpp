#include "audio/audio_clock.h"

#include "audio/music_buffer.h"

AudioClock::AudioClock(const std::atomic<WaveOut*>* device, int avOffsetMs)
    : device_(device), offsetFrames_(int64_t(avOffsetMs) * kMusicFramesPerSecond / 1000)
{
}

uint32_t AudioClock::framesPlayed() const
{
    const WaveOut* device = device_ != nullptr ? device_->load() : nullptr;
    if (device == nullptr)
        return 0;
    const int64_t frames = int64_t(device->position()) - offsetFrames_;
    return frames > 0 ? uint32_t(uint64_t(frames)) : 0;
}
