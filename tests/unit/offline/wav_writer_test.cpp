// The WAV writer: header fields, sample order and byte order across block
// boundaries, and refusals that leave no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "offline/wav_writer.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the value together byte by byte, so the result does not depend on the host's byte order.
// The top byte is cast before its shift: promoted to a plain int, a value of 0x80 or more would
// run into the sign bit.
uint32_t le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }

fs::path scratch(const std::string& name)
{
    fs::path dir = fs::path(VX_TEST_DATA_DIR) / "wav-writer";
    fs::create_directories(dir);
    // A file left by an earlier run would defeat the check that a refusal writes nothing. Removing
    // a name that is not there is no error.
    fs::remove(dir / name);
    return dir / name;
}

TEST(WavWriter, HeaderDescribesSixteenBitPcm)
{
    struct Case {
        int channels, rate;
        uint64_t frames;
    };
    for (const Case& c : {Case{2, 44100, 44100}, Case{1, 44100, 3}, Case{2, 48000, 0}, Case{6, 44100, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.rate << " Hz, " << c.frames << " frames");
        uint8_t h[44];
        makeWavHeader(c.channels, c.rate, c.frames, h);
        const uint32_t data = static_cast<uint32_t>(c.frames * 2 * c.channels);
        EXPECT_EQ(0, std::memcmp(h, "RIFF", 4));
        // The RIFF size does not count its own tag and size field, so it is 44 - 8 = 36 plus the
        // samples: 176436 for the first case.
        EXPECT_EQ(36 + data, le32(h + 4));
        EXPECT_EQ(0, std::memcmp(h + 8, "WAVEfmt ", 8));
        EXPECT_EQ(16u, le32(h + 16));
        EXPECT_EQ(1u, le16(h + 20));
        EXPECT_EQ(static_cast<uint32_t>(c.channels), le16(h + 22));
        EXPECT_EQ(static_cast<uint32_t>(c.rate), le32(h + 24));
        EXPECT_EQ(static_cast<uint32_t>(c.rate * 2 * c.channels), le32(h + 28));
        EXPECT_EQ(static_cast<uint32_t>(2 * c.channels), le16(h + 32));
        EXPECT_EQ(16u, le16(h + 34));
        EXPECT_EQ(0, std::memcmp(h + 36, "data", 4));
        EXPECT_EQ(data, le32(h + 40));
    }
}

TEST(WavWriter, SamplesFollowInOrderLittleEndianAcrossBlocks)
{
    // More frames than one block of the writer, and an odd tail.
    const uint64_t frames = 20001;
    const fs::path path = scratch("order.wav");
    std::vector<uint64_t> asked;
    auto source = [&](uint64_t first, size_t count, int16_t* out) {
        asked.push_back(first);
        for (size_t i = 0; i < count; ++i) {
            const uint64_t f = first + i;
            // The channels run differently, so swapped channels show, as does a frame lost,
            // repeated or moved at a block boundary. The left one takes both signs and wraps at
            // frame 8967, where 32769 becomes -32767.
            out[2 * i] = static_cast<int16_t>(f * 7 - 30000);
            out[2 * i + 1] = static_cast<int16_t>(-static_cast<int64_t>(f));
        }
    };
    std::string error;
    ASSERT_TRUE(writeWavFile(path.string(), 2, 44100, frames, source, &error)) << error;
    const std::vector<uint8_t> bytes = readFile(path);
    // Fatal, because the loop below indexes up to the last of these 80048 bytes.
    ASSERT_EQ(44 + frames * 4, bytes.size());
    EXPECT_EQ(0u, asked.front());
    for (uint64_t f = 0; f < frames; ++f) {
        const uint8_t* p = &bytes[44 + f * 4];
        ASSERT_EQ(static_cast<int16_t>(f * 7 - 30000), static_cast<int16_t>(le16(p))) << f;
        ASSERT_EQ(static_cast<int16_t>(-static_cast<int64_t>(f)), static_cast<int16_t>(le16(p + 2))) << f;
    }
}

TEST(WavWriter, RefusesWhatTheFormatCannotHoldAndLeavesNoFile)
{
    auto silence = [](uint64_t, size_t count, int16_t* out) { std::fill_n(out, count * 2, int16_t{0}); };
    std::string error;

    const fs::path tooLong = scratch("too-long.wav");
    EXPECT_FALSE(writeWavFile(tooLong.string(), 2, 44100, maxWavFrames(2) + 1, silence, &error));
    EXPECT_NE(std::string::npos, error.find("too long")) << error;
    EXPECT_FALSE(fs::exists(tooLong));

    // scratch() has made wav-writer by now but not missing-dir, so it is the opening of the file
    // that has to fail.
    const fs::path noDir = fs::path(VX_TEST_DATA_DIR) / "wav-writer" / "missing-dir" / "a.wav";
    EXPECT_FALSE(writeWavFile(noDir.string(), 2, 44100, 10, silence, &error));
    EXPECT_NE(std::string::npos, error.find("cannot write")) << error;

    // The largest count still fits the 32-bit sizes of the header.
    EXPECT_LE(maxWavFrames(2) * 4 + 36, 0xFFFFFFFFull);
    // With 4 bytes a frame, this check and the one above leave a single answer, 1073741814: it
    // gives 4294967292, and one frame more gives 4294967296, just past 32 bits.
    EXPECT_GT((maxWavFrames(2) + 1) * 4 + 36, 0xFFFFFFFFull);
    EXPECT_EQ(0u, maxWavFrames(0));
}

}  // namespace
