// Where the sections of a ProjectBlob lie: the fixed layout of
// project/project_format.h, or a sized layout's own table. After the
// sections a blob may carry its title, page places and sync sections.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct BlobLayout {
    size_t floatBegin = 0, floatEnd = 0;
    size_t nodeCountAt = 0, rootAt = 0;  // int16 each
    size_t shortBegin = 0, shortEnd = 0;
    size_t intBegin = 0, intEnd = 0;
    size_t byteBegin = 0, byteEnd = 0;
    bool sized = false;
};

// The layout `blob` says it has. False with a one-line message when it is
// too short for its header, or a sized layout's table is out of order or
// points past the end.
bool readBlobLayout(std::span<const uint8_t> blob, BlobLayout& layout, std::string* error);

// The sized layout for streams of these byte counts; the blob is
// layout.byteEnd bytes.
BlobLayout sizedLayout(size_t floatBytes, size_t shortBytes, size_t intBytes, size_t byteBytes);
