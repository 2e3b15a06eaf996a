#include "audio/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <exception>

namespace {

struct MemoryStream {
    std::span<const unsigned char> bytes;
    // Never passes bytes.size(), so the subtraction in readMemory cannot wrap.
    size_t position = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source)
{
    auto& stream = *static_cast<MemoryStream*>(source);
    if (size == 0)
        return 0;
    // Whole items only: with size 1, count 4096 and 100 bytes left, 100 are copied. At the end
    // this gives 0, which the decoder takes as end of file.
    const size_t items = std::min(count, (stream.bytes.size() - stream.position) / size);
    std::memcpy(out, stream.bytes.data() + stream.position, items * size);
    stream.position += items * size;
    return items;
}

// Stream only: no seek or tell, so the file is read once, front to back, and
// libvorbisfile does not go looking for the end of a stream it may not trust.
constexpr ov_callbacks kMemoryCallbacks = {readMemory, nullptr, nullptr, nullptr};

class OpenStream {
public:
    explicit OpenStream(OggVorbis_File& file) : file_(file) {}
    ~OpenStream() { ov_clear(&file_); }
    OpenStream(const OpenStream&) = delete;
    OpenStream& operator=(const OpenStream&) = delete;

private:
    OggVorbis_File& file_;
};

const char* openFailure(int code)
{
    switch (code) {
    case OV_ENOTVORBIS:
        return "not an Ogg Vorbis stream";
    case OV_EVERSION:
        return "an Ogg Vorbis stream of a version this player cannot decode";
    case OV_EBADHEADER:
        return "not an Ogg Vorbis stream, or one with damaged headers";
    default:
        return "not an Ogg Vorbis stream, or a damaged one";
    }
}

// Opens the stream (`headersOnly`: as far as its headers) with one channel
// or more; false with the reason, and nothing left to clear. On success
// the caller clears `file`.
bool openVorbis(MemoryStream& stream, OggVorbis_File& file, bool headersOnly, std::string& reason)
{
    const int opened = headersOnly ? ov_test_callbacks(&stream, &file, nullptr, 0, kMemoryCallbacks)
                                   : ov_open_callbacks(&stream, &file, nullptr, 0, kMemoryCallbacks);
    if (opened != 0) {
        // A failed open has already released what it built.
        reason = openFailure(opened);
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1) {
        ov_clear(&file);
        reason = "not an Ogg Vorbis stream, or one with damaged headers";
        return false;
    }
    return true;
}

}  // namespace

bool opensAsVorbis(std::span<const unsigned char> bytes, std::string& reason)
{
    MemoryStream stream{bytes};
    OggVorbis_File file{};
    if (!openVorbis(stream, file, true, reason))
        return false;
    ov_clear(&file);
    return true;
}

bool decodeVorbis(std::span<const unsigned char> bytes, DecodedVorbis& out, std::string& reason)
{
    MemoryStream stream{bytes};
    OggVorbis_File file{};
    if (!openVorbis(stream, file, false, reason))
        return false;
    OpenStream guard(file);
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info->channels;
    const size_t frameBytes = size_t(channels) * sizeof(int16_t);
    constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

    DecodedVorbis decoded;
    decoded.channels = channels;
    std::vector<char> chunk(std::max<size_t>(16384, frameBytes * 64));
    try {
        for (;;) {
            int section = 0;
            const long got = ov_read(&file, chunk.data(), int(chunk.size()), kBigEndian, 2, 1, &section);
            if (got == 0)
                break;
            if (got < 0) {
                // OV_HOLE (lost sync, a corrupt page) included: the music would
                // play with a piece missing.
                reason = "damaged (the decoder lost its way mid-stream)";
                return false;
            }
            const vorbis_info* now = ov_info(&file, section);
            if (now == nullptr || now->channels != channels) {
                reason = "changes its channel count mid-stream";
                return false;
            }
            if (size_t(got) % frameBytes != 0) {
                reason = "damaged (a part frame was decoded)";
                return false;
            }
            const size_t frames = size_t(got) / frameBytes;
            if (size_t(decoded.frames) + frames > size_t(INT_MAX)) {
                reason = "too long (more than " + std::to_string(INT_MAX) + " frames)";
                return false;
            }
            const size_t at = decoded.samples.size();
            decoded.samples.resize(at + frames * size_t(channels));
            std::memcpy(decoded.samples.data() + at, chunk.data(), size_t(got));
            decoded.frames += int(frames);
        }
    } catch (const std::exception&) {  // bad_alloc, or length_error from the vector
        reason = "not enough memory to decode it";
        return false;
    }
    out = std::move(decoded);
    return true;
}
