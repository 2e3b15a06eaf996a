/*
 * Packs a show and its two music files into one run of bytes that can follow a program, and takes
 * such a run apart again. The three parts come first, then a trailer with their sizes, a checksum
 * over parts and sizes, and the magic text at the very end. Decoding therefore works from the end
 * backwards: magic, sizes, checksum, and only then the parts. Encoder and decoder must change
 * together, since both rely on the same part order and field offsets.
 */
#include "app/show_payload.h"

#include <zlib.h>

#include <algorithm>

#include "project/fail_with.h"

namespace {

// Lowest byte first whatever the machine's own byte order: 258 is written as 2, 1 and six zeros.
void putU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must make sure that eight bytes follow `at`; nothing is checked here.
uint64_t u64At(std::span<const uint8_t> bytes, size_t at)
{
    uint64_t v = 0;
    // Widened before the shift: a plain byte would be promoted to int, too narrow for shifts up to
    // 56.
    for (size_t i = 0; i < 8; ++i)
        v |= uint64_t(bytes[at + i]) << (8 * i);
    return v;
}

// zlib's crc32 counts in uInt: fed in pieces of at most 1 GiB.
uint32_t crcOf(uint32_t crc, std::span<const uint8_t> bytes)
{
    constexpr size_t kPiece = size_t(1) << 30;
    uLong c = crc;
    // 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB; an empty span leaves the checksum as it came
    // in.
    for (size_t at = 0; at < bytes.size(); at += kPiece)
        c = crc32(c, bytes.data() + at, static_cast<uInt>(std::min(kPiece, bytes.size() - at)));
    return static_cast<uint32_t>(c);
}

// The checksum over the parts (laid out one after the other in `parts`) and
// the trailer's size fields.
uint32_t payloadCrc(std::span<const uint8_t> parts, std::span<const uint8_t> sizeFields)
{
    return crcOf(crcOf(static_cast<uint32_t>(crc32(0, nullptr, 0)), parts), sizeFields);
}

std::string bytesText(uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

}  // namespace

// The sizes are not checked here, but decodeShowPayload refuses an empty part or one over its
// limit.
std::vector<uint8_t> encodeShowPayload(const ShowPayload& payload)
{
    std::vector<uint8_t> out;
    out.reserve(payload.blob.size() + payload.intro.size() + payload.loop.size() + kPayloadTrailerSize);
    for (const std::vector<uint8_t>* part : {&payload.blob, &payload.intro, &payload.loop})
        out.insert(out.end(), part->begin(), part->end());
    const size_t partsEnd = out.size();
    for (const std::vector<uint8_t>* part : {&payload.blob, &payload.intro, &payload.loop})
        putU64(out, part->size());
    // Taken before the checksum and magic are appended, so it covers neither, and the spans are
    // done with before `out` can reallocate.
    const uint32_t crc = payloadCrc(std::span(out).first(partsEnd), std::span(out).subspan(partsEnd));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    out.insert(out.end(), kPayloadMagic.begin(), kPayloadMagic.end());
    return out;
}

bool decodeShowPayload(std::span<const uint8_t> bytes, ShowPayload& payload, std::string* error)
{
    // Must come first: with fewer bytes the subtraction below would wrap round.
    if (bytes.size() < kPayloadTrailerSize)
        return failWith(error, "the packed show is cut short: " + bytesText(bytes.size()) +
                                   " follow the program, less than its " + std::to_string(kPayloadTrailerSize) +
                                   "-byte trailer");
    const size_t trailer = bytes.size() - kPayloadTrailerSize;
    const std::span<const uint8_t> magic = bytes.last(kPayloadMagic.size());
    if (!std::equal(kPayloadMagic.begin(), kPayloadMagic.end(), magic.begin()))
        return failWith(error, "the packed show is cut short or damaged: its last bytes are not the trailer's "
                               "\"" + std::string(kPayloadMagic) + "\"");
    const uint64_t sizes[3] = {u64At(bytes, trailer), u64At(bytes, trailer + 8), u64At(bytes, trailer + 16)};
    const char* const names[3] = {"show", "intro.ogg", "loop.ogg"};
    const uint64_t limits[3] = {kMaxPayloadBlobBytes, kMaxPayloadMusicBytes, kMaxPayloadMusicBytes};
    for (int i = 0; i < 3; ++i)
        if (sizes[i] == 0 || sizes[i] > limits[i])
            return failWith(error, "the packed show's trailer is damaged: it gives " + std::string(names[i]) +
                                       " " + bytesText(sizes[i]) + " (1 to " + std::to_string(limits[i]) +
                                       " may be packed)");
    // Each size is below 2^32 now: the sum cannot overflow.
    const uint64_t named = sizes[0] + sizes[1] + sizes[2];
    // The parts must fill the space before the trailer exactly. With 100 bytes there, sizes 60, 30
    // and 20 name 110 and are refused as cut short; 60, 20 and 10 leave 10 unexplained bytes and
    // are refused too.
    if (named > trailer)
        return failWith(error, "the packed show is cut short: its trailer names " + bytesText(named) + ", only " +
                                   bytesText(trailer) + " precede it");
    if (named < trailer)
        return failWith(error, "the packed show is damaged: " + bytesText(trailer - named) +
                                   " more than its trailer names precede it");
    const uint32_t stored = uint32_t(bytes[trailer + 24]) | uint32_t(bytes[trailer + 25]) << 8 |
                            uint32_t(bytes[trailer + 26]) << 16 | uint32_t(bytes[trailer + 27]) << 24;
    if (payloadCrc(bytes.first(trailer), bytes.subspan(trailer, 24)) != stored)
        return failWith(error, "the packed show is damaged: its checksum fails");
    const auto part = [&](size_t at, uint64_t size) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    };
    // Filled on the side, so a refused payload leaves the caller's untouched.
    ShowPayload read;
    read.blob = part(0, sizes[0]);
    read.intro = part(sizes[0], sizes[1]);
    read.loop = part(sizes[0] + sizes[1], sizes[2]);
    payload = std::move(read);
    return true;
}
