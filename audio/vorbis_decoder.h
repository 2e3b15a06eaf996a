// decodeVorbis: one Ogg Vorbis stream, held whole in memory, decoded into
// interleaved signed 16-bit PCM with Xiph's libvorbisfile.
//
// libvorbisfile rather than stb_vorbis: fuzzing our loader found stb_vorbis
// leaking and asking for absurd allocations on damaged headers (and it has
// known out-of-bounds writes on crafted files), none of which a caller can
// guard against; libvorbis is the reference decoder and is fuzzed
// continuously upstream.
//
// It decodes only: no file access, no resampling (the recorded rate is not
// even reported), no channel conversion.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DecodedVorbis {
    std::vector<int16_t> samples;  // frames × channels, interleaved
    int channels = 0;
    int frames = 0;
};

// False, with the reason in `reason` (a phrase without the file's name), when
// the bytes are no Ogg Vorbis stream, are damaged mid-stream, change their
// channel count between chained streams, decode to more than INT_MAX frames,
// or memory runs out. A stream of no frames at all decodes fine.
bool decodeVorbis(std::span<const unsigned char> bytes, DecodedVorbis& out, std::string& reason);

// Whether the bytes open as an Ogg Vorbis stream (its headers read, none of
// its sound decoded); false with the reason as decodeVorbis gives it.
bool opensAsVorbis(std::span<const unsigned char> bytes, std::string& reason);
