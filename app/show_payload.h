// The payload of a packed program (vantorix --pack): a compiled show and its
// music, appended after the player's own bytes, so that one file plays the
// show by itself. This module only turns the parts into bytes and back; it
// reads and writes no file (app/packed_program.h finds the program's own).
//
// Layout after the program's bytes: the show's ProjectBlob, intro.ogg,
// loop.ogg, then a 36-byte trailer, little-endian: the three sizes as u64,
// a u32 CRC-32 (zlib's) of the three parts followed by those 24 size bytes,
// and the 8 bytes "VXPACK01" (kPayloadMagic) that end the file.
//
// Not here: checking that the blob loads or the music decodes (the loader
// and the music loader do that, with their own messages).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ShowPayload {
    std::vector<uint8_t> blob;   // a ProjectBlob, sync and title sections included
    std::vector<uint8_t> intro;  // the two music files, byte for byte
    std::vector<uint8_t> loop;
};

inline constexpr std::string_view kPayloadMagic = "VXPACK01";
inline constexpr size_t kPayloadTrailerSize = 3 * 8 + 4 + kPayloadMagic.size();

// The largest parts a payload may hold: a show is some kilobytes (its sync
// keys at most some megabytes), and the music loader decodes files up to 2 GiB.
inline constexpr uint64_t kMaxPayloadBlobBytes = uint64_t(64) << 20;
inline constexpr uint64_t kMaxPayloadMusicBytes = (uint64_t(1) << 31) - 1;
inline constexpr uint64_t kMaxPayloadBytes = kMaxPayloadBlobBytes + 2 * kMaxPayloadMusicBytes + kPayloadTrailerSize;

// The payload's bytes, trailer included. The parts must be within the limits.
std::vector<uint8_t> encodeShowPayload(const ShowPayload& payload);

// `bytes` is everything after the program's own bytes. False with a
// one-line reason ("cut short: ...", "the checksum fails ...") when they are
// no whole payload; `payload` is then untouched.
bool decodeShowPayload(std::span<const uint8_t> bytes, ShowPayload& payload, std::string* error);
