// One video file written with FFmpeg's libraries: RGBA pictures at a constant
// frame rate, converted to yuv420p with BT.709 matrix and tags (limited
// range), and optionally a sound track of 16-bit PCM at 44100 frames per
// second, converted to stereo in the codec's own format and rate. The
// container decides the codecs:
//   .mp4  H.264 (libx264) + AAC     .mkv  H.264 + FLAC     .webm  VP9 + Opus
// Each codec's start-up delay is recorded in the container (edit list,
// CodecDelay), so players and ffmpeg trim it and picture and sound start
// together. Pictures go in one by one; after each the sound up to that
// picture's end is encoded too, so the file is interleaved as it grows.
//
// One thread at a time: create, then addPicture() (any thread, e.g. a
// writer thread), then finish(). Not here: file names, partial files, what
// the pictures show.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "offline/offline_frame.h"
#include "show/video_container.h"

// --quality 0..100, higher is better; the default is clean at 1920x1080.
inline constexpr int kDefaultVideoQuality = 65;

struct VideoSettings {
    VideoContainer container = VideoContainer::Mp4;
    int width = 0;
    int height = 0;
    double fps = 0;
    int quality = kDefaultVideoQuality;
    bool verbose = false;  // FFmpeg's own messages on stderr (otherwise none)
};

// The sound track: `frames` frames of `channels` channels at 44100 per
// second; read(first, count, out) fills count x channels samples.
struct VideoSound {
    int channels = 0;
    uint64_t frames = 0;
    std::function<void(uint64_t first, size_t count, int16_t* out)> read;
};

// The constant-quality value handed to the codec for a --quality value: the
// codec's CRF, from its worst (quality 0) to lossless-ish (100).
int crfForQuality(VideoContainer container, int quality);

class VideoEncoder {
public:
    // Opens `path` for writing (replacing it) and writes the header. Null with
    // one line in `error` when the file cannot be created or a codec is
    // missing. Without `sound`, or with one that reads nothing, the file has
    // a video stream only.
    static std::unique_ptr<VideoEncoder> create(const std::string& path, const VideoSettings& settings,
                                                const VideoSound* sound, std::string* error);
    ~VideoEncoder();  // closes the file; unfinished, it is not a complete video
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Encodes the next picture (width x height, rows top-down) and the sound
    // up to its end. False with `error` set once anything fails, such as a
    // full disk.
    bool addPicture(const RgbaImage& image, std::string* error);
    // Ends the sound at input frame `frames` (clipped to its length), for a
    // video cut short: call before finish().
    void endSoundAt(uint64_t frames);
    // Encodes the rest of the sound, drains the encoders, writes the index
    // and closes the file. False when anything of it fails or fewer pictures
    // reached the file than went in.
    bool finish(std::string* error);

    struct State;

private:
    explicit VideoEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
