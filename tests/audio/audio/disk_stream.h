// Checks on what SDL's disk driver wrote: after the silence it writes while
// the device is held, the sound must be the played stream of the music
// (intro once, then the loop again and again) frame for frame, up to where
// the sound ends.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/music_buffer.h"
#include "audio/music_loader.h"
#include "audio/music_player.h"
#include "unit/wait_until.h"
#include "unit/audio/ogg_fixtures.h"

namespace disk_stream {

inline std::vector<int16_t> readSamples(const std::filesystem::path& path)
{
    const std::vector<unsigned char> bytes = fixtures::readBytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// `soundFrames` receives the number of frames compared. Frames beyond the
// last whole frame of the file (a write cut short) are ignored.
inline testing::AssertionResult isPlayedStream(const std::vector<int16_t>& written, const MusicBuffer& music,
                                               uint64_t* soundFrames = nullptr)
{
    const size_t channels = size_t(music.channelCount);
    const size_t writtenFrames = written.size() / channels;
    auto silentFrame = [&](const int16_t* frame) {
        return std::all_of(frame, frame + channels, [](int16_t s) { return s == 0; });
    };
    size_t firstSound = 0;
    while (firstSound < writtenFrames && silentFrame(&written[firstSound * channels]))
        ++firstSound;
    size_t endOfSound = writtenFrames;
    while (endOfSound > firstSound && silentFrame(&written[(endOfSound - 1) * channels]))
        --endOfSound;
    const uint64_t frames = endOfSound - firstSound;
    if (soundFrames != nullptr)
        *soundFrames = frames;

    // Align on the first frame of sound the music itself holds.
    size_t lead = 0;
    while (lead < size_t(music.totalFrames) && silentFrame(&music.samples[lead * channels]))
        ++lead;
    std::vector<int16_t> stream((frames + lead) * channels);
    copyPlayedFrames(music, 0, frames + lead, stream.data());
    for (uint64_t f = 0; f < frames; ++f) {
        const int16_t* got = &written[(firstSound + f) * channels];
        const int16_t* want = &stream[(lead + f) * channels];
        if (!std::equal(got, got + channels, want))
            return testing::AssertionFailure() << "frame " << f << " of the sound (music frame "
                                               << musicFrameAt(music, lead + f) << ") differs: a gap, a repeat "
                                               << "or a jump";
    }
    return testing::AssertionSuccess();
}

// A fresh folder with a short stereo intro and loop, SDL's disk driver
// pointed at out.raw in it, and the music as LoadMusic decodes it.
struct DiskMusic {
    std::filesystem::path dir, intro, loop, out;
    MusicBuffer expected;

    MusicOptions options() const
    {
        MusicOptions o;
        o.introPath = intro.string();
        o.loopPath = loop.string();
        return o;
    }
};

inline testing::AssertionResult prepareDiskMusic(const std::string& name, DiskMusic* m)
{
    m->dir = fixtures::freshDir(name);
    m->intro = m->dir / "intro.ogg";
    m->loop = m->dir / "loop.ogg";
    m->out = m->dir / "out.raw";
    if (!fixtures::makeOgg(m->intro, 4410, 2, 44100, "square 300") ||
        !fixtures::makeOgg(m->loop, 6615, 2, 44100, "sawtooth 500"))
        return testing::AssertionFailure() << "sox could not make the music";
    if (setenv("SDL_DISKAUDIOFILE", m->out.c_str(), 1) != 0)
        return testing::AssertionFailure() << "cannot set SDL_DISKAUDIOFILE";
    std::string error;
    if (!LoadMusic(m->intro.string(), m->loop.string(), m->expected, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}

}  // namespace disk_stream
