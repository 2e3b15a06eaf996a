// The sound track of a capture: DIR/audio.wav holds the music of exactly the
// captured time range as the output device would have played it (the intro
// once, then the loop part over and over), 44100 frames per second, 16-bit,
// in the music's channel count. Frame k of a capture at `fps` starts at
// k / fps in the video and at soundRange().first + k / fps x 44100 in the
// track, so the two stay in step for the whole length.
// The capture writes it once its frames are done, for exactly those.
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
// from round(start x 44100) to round((start + frames / fps) x 44100), each
// time taken as the pictures' clock takes it (offline/offline_frame).
SoundRange captureSoundRange(double startSeconds, double fps, int64_t frames);

// Writes `range` of `music`'s played stream as a WAV file: as
// partialCaptureSoundName(path) first, then named, so that `path` never
// holds a track cut short.
bool writeCaptureSound(const MusicBuffer& music, SoundRange range, const std::string& path, std::string* error);

// The name the track has while it is written.
std::string partialCaptureSoundName(const std::string& path);

// Loads the music of DIR/audio.wav, before any frame, so that a bad file
// shows at once. Without usable music the capture goes on silently: false,
// a warning line on stderr ("AUDIO: ..."), and an audio.wav left in DIR by
// an earlier capture is removed so that it cannot be taken for this one's.
// With `expected` (music was there, OfflineSetup::musicExpected) the line
// says instead that the capture stops: false, and the caller stops.
bool loadCaptureMusic(const std::string& introPath, const std::string& loopPath, const std::string& dir,
                      MusicBuffer* music, bool expected = false);

// The end of the line of a run that stops for music that does not load.
inline constexpr const char* kNoRunWithoutItsMusic =
    "; stopped rather than run without the sound it was to have (mend the pair or move it away)";
