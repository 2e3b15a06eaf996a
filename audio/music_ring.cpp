#include "audio/music_ring.h"

#include <algorithm>

const WaveBlock* MusicRing::fillNext()
{
    WaveBlock& header = headers_[size_t(ringIndex_)];
    header.data = music_.samples.data() + size_t(readPosition_) * size_t(music_.channelCount);
    // The rest of the buffer, however short (even one frame), then the
    // loop start: the music never runs dry. 64-bit: a position near the
    // 32-bit limit must not wrap.
    int64_t frames = std::min<int64_t>(kBlockFrames, int64_t(music_.totalFrames) - readPosition_);
    const bool inSection = section_.active() && streamPosition_ < section_.end;
    if (inSection)
        frames = std::min<int64_t>(frames, int64_t(section_.end - streamPosition_));
    header.frames = uint32_t(frames);
    readPosition_ += int32_t(frames);
    streamPosition_ += uint64_t(frames);
    if (readPosition_ >= music_.totalFrames)
        readPosition_ = music_.introFrames;
    if (inSection && streamPosition_ == section_.end)
        seekStream(section_.start, section_);
    ringIndex_ = (ringIndex_ + 1) % kRingBlocks;
    return &header;
}

int32_t MusicRing::frameOf(const WaveBlock& block) const
{
    return int32_t((block.data - music_.samples.data()) / music_.channelCount);
}

void MusicRing::seekStream(uint64_t streamFrame, const SectionLoop& section)
{
    section_ = section;
    streamPosition_ = streamFrame;
    readPosition_ = int32_t(musicFrameAt(music_, streamFrame));
}
