#include "audio/music_ring.h"

const WaveBlock* MusicRing::fillNext()
{
    WaveBlock& header = headers_[size_t(ringIndex_)];
    header.data = music_.samples.data() + size_t(readPosition_) * size_t(music_.channelCount);
    // 64-bit sum: a position near the 32-bit limit must not wrap.
    if (int64_t(readPosition_) + kBlockFrames < int64_t(music_.totalFrames)) {
        header.frames = kBlockFrames;
        readPosition_ += int32_t(kBlockFrames);
    } else {
        // The rest of the buffer, however short (even one frame), then the
        // loop start: the music never runs dry.
        header.frames = uint32_t(music_.totalFrames - readPosition_);
        readPosition_ = music_.introFrames;
    }
    ringIndex_ = (ringIndex_ + 1) % kRingBlocks;
    return &header;
}

int32_t MusicRing::frameOf(const WaveBlock& block) const
{
    return int32_t((block.data - music_.samples.data()) / music_.channelCount);
}
