// MusicRing: the eight block headers through which the music thread streams
// the MusicBuffer, 2048 frames at a time, and the read position that walks the
// buffer: frames 0 to totalFrames − 1 once, then introFrames to
// totalFrames − 1 again and again. The last block of every pass is the rest of
// the buffer (1 to 2048 frames), and the next block starts at the loop start.
// With a section loop set, the walk also stops at the section's end (a block
// as short as it must be) and goes on at its start, so the section repeats
// without a gap; the ring keeps the played-stream frame it is at for that.
//
// Pure bookkeeping: it hands out headers and never talks to a device. The
// headers point into the buffer, which must outlive the ring.
#pragma once
#include <array>
#include <cstdint>

#include "audio/music_buffer.h"
#include "audio/section_loop.h"
#include "platform/wave_out.h"

inline constexpr uint32_t kBlockFrames = 2048;
inline constexpr int kRingBlocks = 8;

class MusicRing {
public:
    // `music` must be playable (isPlayable).
    explicit MusicRing(const MusicBuffer& music) : music_(music) {}

    // Points the header at ringIndex() at the next stretch of music from
    // readPosition(), moves both on and returns the header.
    const WaveBlock* fillNext();

    // The next block starts at buffer frame `frame` (0 ≤ frame < totalFrames),
    // and the walk goes on from there as usual; that frame's first pass is
    // the stream position.
    void seek(int32_t frame)
    {
        readPosition_ = frame;
        streamPosition_ = uint64_t(frame);
    }
    // The next block starts at played-stream frame `streamFrame`, and from
    // there the section (if active) loops: one that starts past the
    // section's end plays on unlooped, as the clock reads it.
    void seekStream(uint64_t streamFrame, const SectionLoop& section);

    uint64_t streamPosition() const { return streamPosition_; }

    int32_t readPosition() const { return readPosition_; }
    int ringIndex() const { return ringIndex_; }
    const WaveBlock& header(int index) const { return headers_[size_t(index)]; }
    // First buffer frame of a block handed out by this ring.
    int32_t frameOf(const WaveBlock& block) const;

private:
    const MusicBuffer& music_;
    std::array<WaveBlock, kRingBlocks> headers_{};
    int32_t readPosition_ = 0;
    uint64_t streamPosition_ = 0;
    SectionLoop section_;
    int ringIndex_ = 0;
};
