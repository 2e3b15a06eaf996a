// A RIFF/WAVE file of signed 16-bit PCM, written front to back: the header
// with the final sizes first, then the samples in blocks as a producer hands
// them over, so a long sound track never has to sit in memory whole.
// Little-endian on every host. Not here: any other sample format, reading.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The largest frame count whose data still fits the format's 32-bit sizes.
uint64_t maxWavFrames(int channels);

// The 44-byte header of a file holding `frames` frames.
void makeWavHeader(int channels, int rate, uint64_t frames, uint8_t header[44]);

// Fills `out` with `count` frames (count x channels samples) that start at
// frame `first` of the file.
using WavFrameSource = std::function<void(uint64_t first, size_t count, int16_t* out)>;

// Writes `frames` frames from `source` to `path` (replacing the file). False
// with one line in `error` when the count does not fit the format or the
// file cannot be written; a partly written file is removed.
bool writeWavFile(const std::string& path, int channels, int rate, uint64_t frames, const WavFrameSource& source,
                  std::string* error);
