#include "audio/music_loader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "audio/packed_music.h"
#include "audio/vorbis_decoder.h"

namespace {

using DecodedPart = DecodedVorbis;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    if (const std::vector<uint8_t>* packed = packedMusicFile(path)) {
        bytes.assign(packed->begin(), packed->end());
        return true;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = quoted(path) + ": " + (ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "not found");
        return false;
    }
    if (fs::is_directory(status)) {
        error = quoted(path) + ": is a directory, not a music file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = quoted(path) + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    // 64-bit size and position: a size that does not fit the decoder's int is
    // refused instead of silently cut.
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(path, sizeError);
    if (sizeError) {
        std::fclose(file);
        error = quoted(path) + ": size unknown: " + sizeError.message();
        return false;
    }
    if (size > std::uintmax_t(INT_MAX)) {
        std::fclose(file);
        error = quoted(path) + ": too large (" + std::to_string(size) + " bytes; at most "
                + std::to_string(INT_MAX) + " can be decoded)";
        return false;
    }
    try {
        bytes.resize(size_t(size));
    } catch (const std::exception&) {
        std::fclose(file);
        error = quoted(path) + ": not enough memory to read its " + std::to_string(size) + " bytes";
        return false;
    }
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
        if (n == 0)
            break;
        got += n;
    }
    const bool readError = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (readError) {
        error = quoted(path) + ": read error: " + std::strerror(readErrno);
        return false;
    }
    if (got != bytes.size()) {
        error = quoted(path) + ": only " + std::to_string(got) + " of " + std::to_string(size)
                + " bytes could be read";
        return false;
    }
    if (bytes.empty()) {
        error = quoted(path) + ": empty file";
        return false;
    }
    return true;
}

// The decoder stops quietly where the data ends, so a cut-off file would play
// short. Every complete Ogg stream ends with a whole page that carries the
// end-of-stream flag. Walks the pages from the start and returns the length
// of the stream up to and with that page; 0 when the pages run out before it
// (a stream cut short). Whatever follows the final page and is not the start
// of another page is left for the caller to ignore.
size_t completeStreamLength(const std::vector<unsigned char>& bytes)
{
    constexpr size_t kHeaderBytes = 27;
    const size_t size = bytes.size();
    size_t pos = 0;
    bool lastEndsStream = false;
    while (pos + kHeaderBytes <= size && std::memcmp(&bytes[pos], "OggS", 4) == 0 && bytes[pos + 4] == 0) {
        const size_t segments = bytes[pos + 26];
        if (pos + kHeaderBytes + segments > size)
            return 0;
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s)
            body += bytes[pos + kHeaderBytes + s];
        const size_t end = pos + kHeaderBytes + segments + body;
        if (end > size)
            return 0;
        lastEndsStream = (bytes[pos + 5] & 0x04) != 0;
        pos = end;
    }
    if (!lastEndsStream)
        return 0;
    // A page begun but cut short after a finished stream: a chained stream
    // that was cut, not stray bytes.
    if (pos < size && size - pos >= 4 && std::memcmp(&bytes[pos], "OggS", 4) == 0)
        return 0;
    return pos;
}

// The file's bytes and the length of its Ogg stream in them; false with
// the line that says why they hold none.
bool readOggStream(const std::string& path, std::vector<unsigned char>& bytes, size_t& streamLength,
                   std::string& error)
{
    if (!readWholeFile(path, bytes, error))
        return false;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = quoted(path) + ": not an Ogg file";
        return false;
    }
    streamLength = completeStreamLength(bytes);
    if (streamLength == 0) {
        error = quoted(path) + ": truncated (the Ogg stream does not reach its last page)";
        return false;
    }
    return true;
}

bool decodeFile(const std::string& path, DecodedPart& part, std::string& error, std::vector<std::string>* warnings)
{
    std::vector<unsigned char> bytes;
    size_t streamLength = 0;
    if (!readOggStream(path, bytes, streamLength, error))
        return false;
    if (streamLength < bytes.size() && warnings != nullptr)
        warnings->push_back(quoted(path) + ": " + std::to_string(bytes.size() - streamLength)
                            + " bytes after the end of the Ogg stream ignored");
    std::string reason;
    if (!decodeVorbis(std::span<const unsigned char>(bytes.data(), streamLength), part, reason)) {
        error = quoted(path) + ": " + reason;
        return false;
    }
    return true;
}

// Writes `part` into `out` with `channels` channels. Mono is spread to every
// channel, and any count is mixed down to mono; false for other mismatches.
bool convertInto(const DecodedPart& part, int channels, int16_t* out)
{
    const size_t frames = size_t(part.frames);
    const int16_t* in = part.samples.data();
    if (frames == 0)
        return true;
    if (part.channels == channels) {
        std::memcpy(out, in, frames * size_t(channels) * sizeof(int16_t));
    } else if (part.channels == 1) {
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                out[f * size_t(channels) + size_t(c)] = in[f];
    } else if (channels == 1) {
        for (size_t f = 0; f < frames; ++f) {
            int sum = 0;
            for (int c = 0; c < part.channels; ++c)
                sum += in[f * size_t(part.channels) + size_t(c)];
            out[f] = int16_t(sum / part.channels);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool CheckMusicFile(const std::string& path, std::string& error)
{
    std::vector<unsigned char> bytes;
    size_t streamLength = 0;
    if (!readOggStream(path, bytes, streamLength, error))
        return false;
    std::string reason;
    if (!opensAsVorbis(std::span<const unsigned char>(bytes.data(), streamLength), reason)) {
        error = quoted(path) + ": " + reason;
        return false;
    }
    return true;
}

bool ReadMusicFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    return readWholeFile(path, bytes, error);
}

bool LoadMusic(const std::string& introPath, const std::string& loopPath, MusicBuffer& music, std::string& error,
               std::vector<std::string>* warnings)
{
    DecodedPart intro;
    if (!decodeFile(introPath, intro, error, warnings))
        return false;
    DecodedPart loop;
    if (!decodeFile(loopPath, loop, error, warnings))
        return false;
    if (loop.frames == 0) {
        error = quoted(loopPath) + ": holds no sound frames, so there is nothing to loop";
        return false;
    }
    // The loop's count is the output's; an empty intro has nothing to convert.
    const int channels = loop.channels;
    if (intro.frames > 0 && intro.channels != channels && intro.channels != 1 && channels != 1) {
        error = quoted(introPath) + " has " + std::to_string(intro.channels) + " channels but " + quoted(loopPath)
                + " has " + std::to_string(channels) + "; they must match (or one be mono)";
        return false;
    }
    const int64_t totalFrames = int64_t(intro.frames) + int64_t(loop.frames);
    if (totalFrames > INT32_MAX) {
        error = quoted(introPath) + " and " + quoted(loopPath) + ": together too long (" + std::to_string(totalFrames)
                + " frames)";
        return false;
    }
    const uint64_t sampleCount = uint64_t(totalFrames) * uint64_t(channels);
    MusicBuffer joined;
    try {
        joined.samples.resize(size_t(sampleCount));
    } catch (const std::exception&) {
        error = quoted(introPath) + " and " + quoted(loopPath) + ": not enough memory for the decoded music ("
                + std::to_string(sampleCount * sizeof(int16_t)) + " bytes)";
        return false;
    }
    convertInto(intro, channels, joined.samples.data());
    convertInto(loop, channels, joined.samples.data() + size_t(intro.frames) * size_t(channels));
    joined.channelCount = channels;
    joined.introFrames = intro.frames;
    joined.totalFrames = int32_t(totalFrames);
    music = std::move(joined);
    return true;
}
