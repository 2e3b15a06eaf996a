/*
 * Writes 16-bit PCM as a WAV file in one forward pass. The frame count is known at the start, so
 * the header gets its final sizes at once and is never revisited. Samples are pulled from the
 * source block by block, turned into little-endian bytes and written, and any failure removes the
 * file.
 */
#include "offline/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr size_t kBlockFrames = 8192;

void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Low half first, so 0x11223344 is stored as 44 33 22 11.
void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

uint64_t maxWavFrames(int channels)
{
    // The RIFF size (data + 36) must fit 32 bits.
    const uint64_t maxData = std::numeric_limits<uint32_t>::max() - 36u;
    // For stereo this is 4294967259 / 4, rounded down to 1073741814 frames. A channel count of 0
    // or less gives 0 instead of a division by zero.
    return channels > 0 ? maxData / (2u * static_cast<uint64_t>(channels)) : 0;
}

void makeWavHeader(int channels, int rate, uint64_t frames, uint8_t header[44])
{
    const uint32_t blockAlign = 2u * static_cast<uint32_t>(channels);
    // The cast drops high bits, so `frames` must not exceed maxWavFrames(channels). One second of
    // stereo at 44100 gives 176400 bytes here and 176436 in the RIFF size.
    const uint32_t dataBytes = static_cast<uint32_t>(frames * blockAlign);
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);  // PCM format chunk size
    put16(header + 20, 1);   // PCM
    put16(header + 22, static_cast<uint32_t>(channels));
    put32(header + 24, static_cast<uint32_t>(rate));
    put32(header + 28, static_cast<uint32_t>(rate) * blockAlign);
    put16(header + 32, blockAlign);
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, dataBytes);
}

bool writeWavFile(const std::string& path, int channels, int rate, uint64_t frames, const WavFrameSource& source,
                  std::string* error)
{
    // Both refusals come before fopen, so they leave an existing file as it was.
    if (channels < 1 || channels > 0xFFFF || rate < 1) {
        *error = "cannot write " + path + ": unsupported format";
        return false;
    }
    if (frames > maxWavFrames(channels)) {
        *error = "cannot write " + path + ": the sound is too long for a WAV file";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        *error = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    uint8_t header[44];
    makeWavHeader(channels, rate, frames, header);
    bool ok = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;

    const size_t perFrame = static_cast<size_t>(channels);
    std::vector<int16_t> block(kBlockFrames * perFrame);
    std::vector<uint8_t> bytes(block.size() * 2);
    // A failed write, even of the header, ends the loop, and the source is not asked again.
    for (uint64_t done = 0; ok && done < frames;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, frames - done));
        source(done, count, block.data());
        for (size_t i = 0; i < count * perFrame; ++i)
            put16(&bytes[i * 2], static_cast<uint16_t>(block[i]));
        ok = std::fwrite(bytes.data(), 1, count * perFrame * 2, file.get()) == count * perFrame * 2;
        done += count;
    }
    if (ok)
        ok = std::fflush(file.get()) == 0;
    // Saved now because fclose may change errno.
    int why = ok ? 0 : errno;
    // release() keeps the deleter from closing the file a second time. A close error counts only
    // if nothing failed earlier, so the first cause is the one reported.
    if (std::fclose(file.release()) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        std::remove(path.c_str());
        *error = "cannot write " + path + " (" + std::strerror(why ? why : EIO) + ")";
        return false;
    }
    return true;
}
