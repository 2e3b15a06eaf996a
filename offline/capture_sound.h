// The sound track of a capture: DIR/audio.wav holds the music of exactly the
// captured time range as the output device would have played it (the intro
// once, then the loop part over and over), 44100 frames per second, 16-bit,
// in the music's channel count. Frame k of a capture at `fps` starts at
// k / fps in the video and at soundRange().first + k / fps x 44100 in the
// track, so the two stay in step for the whole length.
// Not here: decoding (audio/music_loader), the pictures (offline/capture), the video file (offline/video_encoder).
#pragma once
#include <cstdint>
#include <string>

#include "audio/music_buffer.h"

inline constexpr const char* kCaptureSoundFile = "audio.wav";

struct SoundRange {
    uint64_t first = 0;  // stream frame at the capture's first picture
    uint64_t count = 0;  // frames up to the end of the last picture
};

// The stream frames under `frames` pictures from `startSeconds` at `fps`:
// from round(start x 44100) to round((start + frames / fps) x 44100), the
// same rounding as the pictures' clock.
SoundRange captureSoundRange(double startSeconds, double fps, int64_t frames);

// Writes `range` of `music`'s played stream as a WAV file.
bool writeCaptureSound(const MusicBuffer& music, SoundRange range, const std::string& path, std::string* error);

enum class CaptureSoundResult { Written, NoMusic, Failed };

// Loads the music and writes DIR/audio.wav. Without usable music the capture
// goes on silently: a warning line on stderr ("AUDIO: ..."), and an
// audio.wav left in DIR by an earlier capture is removed so that it cannot
// be taken for this one's. Failed: the file could not be written (stderr
// says why).
CaptureSoundResult writeCaptureSoundFor(const std::string& introPath, const std::string& loopPath, SoundRange range,
                                        const std::string& dir);
