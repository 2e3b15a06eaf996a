// RGB PNG files written with libpng at a fast zlib level: a 1920x1080 frame
// compresses in a small part of the time a frame takes to draw, so a capture
// into PNGs runs nearly as fast as one into a pipe. Callable from any thread.
// Not here: reading PNGs, other colour types.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Writes `height` rows of `width` pixels, top row first, `stride` bytes
// apart, as an 8-bit RGB PNG to `out`. Each pixel of the source has
// `bytesPerPixel` bytes, 3 (RGB) or 4 (RGB and a fourth byte that is
// dropped). False with `error` set when libpng or the stream fails.
bool writeRgbPng(std::FILE* out, const uint8_t* pixels, int width, int height, int bytesPerPixel, size_t stride,
                 std::string* error);

// The same into the file at `path` (replaced); a regular file that could not
// be written whole is removed.
bool writeRgbPngFile(const std::string& path, const uint8_t* pixels, int width, int height, int bytesPerPixel,
                     size_t stride, std::string* error);
