// The packed show's payload: its parts come back byte for byte, a payload
// damaged in any of the ways a copy or a download damages one is refused
// with one line that says what is wrong, and the marker in a copy of the
// player is found once and set.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/packed_program.h"
#include "app/show_payload.h"

namespace {

// Byte i is first + 7 * i, cut to its low 8 bits: from 1 the bytes run 1, 8, 15. As 7 is odd, a
// run repeats only after 256 bytes, so a small shift shows up in a comparison.
std::vector<uint8_t> filled(size_t size, uint8_t first)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(first + i * 7);
    return v;
}

// Three different sizes and starting bytes, so parts swapped or split at the wrong place cannot
// compare equal. Together they are 14425 bytes, and the offsets and sizes in the damage cases rest
// on these numbers.
ShowPayload samplePayload()
{
    return {filled(6425, 1), filled(3000, 2), filled(5000, 3)};
}

// Overwrites 8 bytes in place, lowest byte first, as the trailer's size fields need; at + 8 must
// not pass the end of the vector.
void setU64(std::vector<uint8_t>& bytes, size_t at, uint64_t v)
{
    for (size_t i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(ShowPayload, ThePartsComeBackByteForByte)
{
    const ShowPayload payload = samplePayload();
    const std::vector<uint8_t> bytes = encodeShowPayload(payload);
    // Nothing but the parts and the trailer.
    EXPECT_EQ(payload.blob.size() + payload.intro.size() + payload.loop.size() + kPayloadTrailerSize, bytes.size());
    // Three 8-byte sizes (blob, intro, loop) fill offsets 0 to 23 and the magic the last 8, which
    // leaves 4 bytes from offset 24 for the checksum.
    EXPECT_EQ(36u, kPayloadTrailerSize);
    EXPECT_EQ(std::string(kPayloadMagic), std::string(bytes.end() - 8, bytes.end()));
    ShowPayload read;
    std::string error;
    ASSERT_TRUE(decodeShowPayload(bytes, read, &error)) << error;
    EXPECT_EQ(payload.blob, read.blob);
    EXPECT_EQ(payload.intro, read.intro);
    EXPECT_EQ(payload.loop, read.loop);
}

TEST(ShowPayload, ADamagedPayloadIsRefusedWithOneLine)
{
    const std::vector<uint8_t> good = encodeShowPayload(samplePayload());
    // The trailer starts where the parts end, at 14425; blob, intro and loop sizes sit at +0, +8
    // and +16.
    const size_t trailer = good.size() - kPayloadTrailerSize;
    using Change = std::function<void(std::vector<uint8_t>&)>;
    const struct {
        const char* what;
        Change change;
        // Only a fragment of the expected error, looked up with find, so the rest of the wording
        // may change.
        const char* message;
    } cases[] = {
        {"nothing after the program", [](auto& b) { b.clear(); }, "cut short: 0 bytes follow the program"},
        {"less than a trailer", [](auto& b) { b.resize(20); }, "cut short: 20 bytes"},
        {"the trailer cut", [](auto& b) { b.resize(b.size() - 10); }, "cut short or damaged"},
        {"cut inside the music", [](auto& b) { b.resize(b.size() - 2000); }, "cut short or damaged"},
        {"the magic changed", [](auto& b) { b.back() ^= 1; }, "cut short or damaged"},
        {"a blob size past the end", [&](auto& b) { setU64(b, trailer, 6425 + 9000); }, "cut short: its trailer names"},
        {"a music size past the end", [&](auto& b) { setU64(b, trailer + 16, 5001); }, "cut short: its trailer names"},
        {"a huge size", [&](auto& b) { setU64(b, trailer + 8, ~uint64_t(0)); }, "gives intro.ogg"},
        {"an empty part", [&](auto& b) { setU64(b, trailer + 16, 0); }, "gives loop.ogg 0 bytes"},
        {"sizes short of the parts", [&](auto& b) { setU64(b, trailer, 6424); }, "1 byte more than its trailer"},
        {"a flipped byte in the blob", [](auto& b) { b[100] ^= 0x10; }, "checksum fails"},
        {"a flipped byte in the music", [](auto& b) { b[6425 + 3000 + 17] ^= 0x01; }, "checksum fails"},
        {"a flipped byte in the checksum", [&](auto& b) { b[trailer + 25] ^= 0x80; }, "checksum fails"},
        {"sizes moved between parts", [&](auto& b) {
             // 3001 + 4999 is still 8000, so the total fits and no part byte changes: only a
             // checksum that depends on the sizes can notice.
             setU64(b, trailer + 8, 3001);
             setU64(b, trailer + 16, 4999);
         },
         "checksum fails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so damage does not add up.
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        // Recognisable contents, to show that a refused payload does not overwrite the caller's
        // blob.
        ShowPayload read = {{1}, {2}, {3}};
        std::string error;
        EXPECT_FALSE(decodeShowPayload(bytes, read, &error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
        EXPECT_EQ((std::vector<uint8_t>{1}), read.blob) << "untouched";
    }
}

// setPayloadMarker takes the value the marker must hold now, then the new one; a plain program's
// marker holds the program's own size.
TEST(ShowPayload, TheMarkerIsFoundOnceAndSet)
{
    // A copy of this (plain) program, its marker set to the copy's size.
    std::vector<uint8_t> program;
    std::string error;
    ASSERT_TRUE(packableProgramBytes(program, &error)) << error;
    std::vector<uint8_t> copy = program;
    EXPECT_FALSE(setPayloadMarker(copy, 0, 1)) << "the copy's marker no longer holds 0";
    ASSERT_TRUE(setPayloadMarker(copy, program.size(), 0x0102030405060708));
    EXPECT_NE(program, copy);
    // Names the value just set as the old one; equality afterwards shows that neither call left a
    // change elsewhere in the copy.
    ASSERT_TRUE(setPayloadMarker(copy, 0x0102030405060708, program.size()));
    EXPECT_EQ(program, copy);
    // Two markers are one too many: which would the program read?
    std::vector<uint8_t> twice = program;
    twice.insert(twice.end(), program.begin(), program.end());
    // Both markers hold the size asked for, so a wrong old value cannot be the cause of the
    // refusal.
    EXPECT_FALSE(setPayloadMarker(twice, program.size(), 1));
}

}  // namespace
