#include "audio/music_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool isPlayable(const MusicBuffer& music)
{
    return music.channelCount > 0 && music.introFrames >= 0 && music.totalFrames > music.introFrames
           && music.samples.size() >= size_t(music.totalFrames) * size_t(music.channelCount);
}

int64_t musicFrameAt(const MusicBuffer& music, uint64_t played)
{
    if (!isPlayable(music))
        return -1;
    if (played < uint64_t(music.totalFrames))
        return int64_t(played);
    const uint64_t loopFrames = uint64_t(music.totalFrames - music.introFrames);
    return music.introFrames + int64_t((played - uint64_t(music.introFrames)) % loopFrames);
}

uint64_t showFrameAt(double seconds)
{
    if (!(seconds > 0))
        return 0;
    // Held at the clock's last count, as offline frames are: beyond it
    // llround has no answer.
    constexpr double kLastFrame = 4294967295.0;
    return uint64_t(std::llround(std::min(seconds * kMusicFramesPerSecond, kLastFrame)));
}

void copyPlayedFrames(const MusicBuffer& music, uint64_t firstPlayed, std::size_t frames, int16_t* out)
{
    if (!isPlayable(music)) {
        std::fill_n(out, frames * size_t(std::max(music.channelCount, 0)), int16_t{0});
        return;
    }
    const size_t channels = size_t(music.channelCount);
    uint64_t played = firstPlayed;
    while (frames > 0) {
        // Copy up to the end of the buffer in one go, then wrap to the loop start.
        const int64_t frame = musicFrameAt(music, played);
        const size_t run = std::min(frames, size_t(music.totalFrames - frame));
        std::memcpy(out, music.samples.data() + size_t(frame) * channels, run * channels * sizeof(int16_t));
        out += run * channels;
        played += run;
        frames -= run;
    }
}
