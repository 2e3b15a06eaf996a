// The decoded music: one buffer of interleaved signed 16-bit PCM, the intro
// part first and the loop part directly behind it. What is heard is the intro
// once, then the loop part again and again; musicFrameAt() and
// copyPlayedFrames() say which sample is heard at any frame of that stream
// (the offline capture writes its sound track with them).
//
// This module holds data and answers questions about it; it does not decode
// (music_loader.h) or play (music_thread.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Playback always runs at this rate, whatever the music files record.
inline constexpr int kMusicFramesPerSecond = 44100;

struct MusicBuffer {
    // totalFrames × channelCount samples; frame f, channel c at f × channelCount + c.
    std::vector<int16_t> samples;
    int32_t channelCount = 0;
    // Frames of the intro part, and the first frame of the loop part.
    int32_t introFrames = 0;
    // introFrames plus the frames of the loop part; greater than introFrames
    // in every buffer that LoadMusic accepts.
    int32_t totalFrames = 0;
};

// True when the buffer can be played: a loop part of at least one frame and
// samples for every frame.
bool isPlayable(const MusicBuffer& music);

// The buffer frame the device plays as frame `played` of the stream (counted
// from 0, intro once, then the loop part for ever); -1 when not playable.
int64_t musicFrameAt(const MusicBuffer& music, uint64_t played);

// The played-stream frame of show time `seconds`: quantised to the nearest
// whole frame at 44100 Hz, negative times clamped to 0, times past the
// clock's 32-bit count (97391.5 s) held at its last frame.
uint64_t showFrameAt(double seconds);

// Copies `frames` frames of the played stream, starting at frame
// `firstPlayed`, into `out` (frames × channelCount samples). Writes silence
// when the buffer is not playable.
void copyPlayedFrames(const MusicBuffer& music, uint64_t firstPlayed, std::size_t frames, int16_t* out);
