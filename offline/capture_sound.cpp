/*
 * Converts a capture's pictures into a range of stream frames, copies that range out of loaded
 * music into a WAV file, and loads that music beforehand. The range is computed from times alone,
 * so it can be taken for however many frames were really finished.
 */
#include "offline/capture_sound.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "offline/offline_frame.h"
#include "offline/wav_writer.h"
#include "audio/music_loader.h"

namespace {

// A stream position in frames; beyond 2^62 (about 3 million years) it stays put.
uint64_t streamFrame(double seconds)
{
    const double frames = std::round(seconds * kMusicFramesPerSecond);
    // Negated so that NaN returns here too, along with zero and negative times; none of them may
    // reach the cast to unsigned.
    if (!(frames > 0))
        return 0;
    constexpr double kMax = 4611686018427387904.0;  // 2^62
    return frames >= kMax ? static_cast<uint64_t>(kMax) : static_cast<uint64_t>(frames);
}

}  // namespace

SoundRange captureSoundRange(double startSeconds, double fps, int64_t frames)
{
    // Timed as the pictures are: the ranges of a run split by time then meet
    // and add up to the sample, even where a frame starts half-way between
    // two samples.
    SoundRange range;
    range.first = streamFrame(offlineFrameSeconds(startSeconds, fps, 0));
    // Each end is rounded from its own time, not from a rounded length. From 0 at 32 fps a picture
    // lasts 1378.125 samples: four pictures end at round(5512.5) = 5513, while four rounded
    // lengths would give 5512.
    const uint64_t end = streamFrame(offlineFrameSeconds(startSeconds, fps, frames));
    range.count = end > range.first ? end - range.first : 0;
    return range;
}

std::string partialCaptureSoundName(const std::string& path)
{
    return path + ".partial";
}

bool writeCaptureSound(const MusicBuffer& music, SoundRange range, const std::string& path, std::string* error)
{
    auto source = [&](uint64_t first, size_t count, int16_t* out) {
        // `first` counts from the start of the track; adding range.first makes it a position in
        // the played stream.
        copyPlayedFrames(music, range.first + first, count, out);
    };
    const std::string partial = partialCaptureSoundName(path);
    if (!writeWavFile(partial, music.channelCount, kMusicFramesPerSecond, range.count, source, error))
        return false;
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        *error = "cannot name " + path + " (" + ec.message() + ")";
        // The message is built before this call because remove() overwrites ec.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

bool loadCaptureMusic(const std::string& introPath, const std::string& loopPath, const std::string& dir,
                      MusicBuffer* music, bool expected)
{
    std::string error;
    if (LoadMusic(introPath, loopPath, *music, error))
        return true;
    // Returns ahead of the removal below, so a run that stops leaves an older audio.wav as it was.
    if (expected) {
        std::fprintf(stderr, "AUDIO: %s%s\n", error.c_str(), kNoRunWithoutItsMusic);
        return false;
    }
    std::error_code ec;
    const bool removed = std::filesystem::remove(std::filesystem::path(dir) / kCaptureSoundFile, ec);
    std::fprintf(stderr, "AUDIO: %s; capturing without sound (no %s%s)\n", error.c_str(), kCaptureSoundFile,
                 removed ? ", the old one removed" : "");
    return false;
}
