/*
 * Works out the byte ranges of a blob's streams, from the stream sizes when a blob is being built
 * or from its header when one is read. Both ways fill the same BlobLayout, in the order floats,
 * node count and root, shorts, ints, bytes, so its user can work with the offsets without asking
 * which layout it has.
 */
#include "project/blob_layout.h"

#include <algorithm>
#include <string_view>

#include "project/fail_with.h"
#include "project/project_format.h"

namespace pf = project_format;

namespace {

// Little-endian whatever the host, with no bounds check: the caller makes sure that four bytes can
// be read from at.
uint32_t u32At(std::span<const uint8_t> blob, size_t at)
{
    return uint32_t(blob[at]) | uint32_t(blob[at + 1]) << 8 | uint32_t(blob[at + 2]) << 16 |
           uint32_t(blob[at + 3]) << 24;
}

}  // namespace

// With 8, 6, 4 and 3 bytes and the floats starting at B, the node count lies at B+8, the root at
// B+10, shorts at B+12, ints at B+18, bytes at B+22, and the blob ends at B+25.
BlobLayout sizedLayout(size_t floatBytes, size_t shortBytes, size_t intBytes, size_t byteBytes)
{
    BlobLayout l;
    l.sized = true;
    l.floatBegin = pf::kSizedStreamsOffset;
    l.floatEnd = l.nodeCountAt = l.floatBegin + floatBytes;
    l.rootAt = l.nodeCountAt + 2;
    l.shortBegin = l.rootAt + 2;
    l.shortEnd = l.intBegin = l.shortBegin + shortBytes;
    l.intEnd = l.byteBegin = l.intBegin + intBytes;
    l.byteEnd = l.byteBegin + byteBytes;
    return l;
}

bool readBlobLayout(std::span<const uint8_t> blob, BlobLayout& layout, std::string* error)
{
    if (blob.size() >= pf::kSizedStreamsOffset && u32At(blob, pf::kVersionOffset) == pf::kSizedVersion) {
        size_t at[6];
        for (size_t i = 0; i < 6; ++i)
            at[i] = u32At(blob, pf::kLayoutTableOffset + 4 * i);
        // Equal neighbours are allowed and mean an empty stream; the 4 is the room for the node
        // count and the root, two bytes each.
        if (!(at[0] >= pf::kSizedStreamsOffset && at[0] <= at[1] && at[1] + 4 <= at[2] && at[2] <= at[3] &&
              at[3] <= at[4] && at[4] <= at[5] && at[5] <= blob.size()))
            return failWith(error, "the project data's section table is out of order or points past its " +
                                       std::to_string(blob.size()) + " bytes");
        BlobLayout l;
        l.sized = true;
        l.floatBegin = at[0];
        l.floatEnd = l.nodeCountAt = at[1];
        l.rootAt = at[1] + 2;
        l.shortBegin = at[2];
        l.shortEnd = l.intBegin = at[3];
        l.intEnd = l.byteBegin = at[4];
        l.byteEnd = at[5];
        layout = l;
        return true;
    }
    if (blob.size() < pf::kByteStreamOffset)
        return failWith(error, "the project data is " + std::to_string(blob.size()) +
                                   " bytes, too short for its header (" + std::to_string(pf::kByteStreamOffset) +
                                   " bytes)");
    BlobLayout l;
    l.floatBegin = pf::kFloatStreamOffset;
    l.floatEnd = l.nodeCountAt = pf::kNodeCountOffset;
    l.rootAt = pf::kRootOffset;
    l.shortBegin = pf::kShortStreamOffset;
    l.shortEnd = l.intBegin = pf::kShortStreamEnd;
    l.intEnd = l.byteBegin = pf::kByteStreamOffset;
    // The byte stream runs to the end, or to a title, page places or sync
    // section after the fixed size.
    const auto sectionAtEnd = [&](std::string_view magic) {
        return blob.size() >= pf::kBlobSize + magic.size() &&
               std::equal(magic.begin(), magic.end(), blob.begin() + pf::kBlobSize);
    };
    // Only the bytes right at kBlobSize are compared, so a section is recognised here when it
    // comes first; without a match the byte stream takes the rest.
    const bool section = sectionAtEnd(pf::kSyncSectionMagic) || sectionAtEnd(pf::kTitleSectionMagic) ||
                         sectionAtEnd(pf::kPagePlacesMagic);
    l.byteEnd = section ? pf::kBlobSize : blob.size();
    layout = l;
    return true;
}
