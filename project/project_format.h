// The layout of a ProjectBlob: a small header and four typed value streams
// (32-bit words, int16, int32, int8), each read front to back with its own
// cursor. The loader and the blob writer share these constants (through
// project/blob_layout.h); neither seeks inside a stream. All values are
// little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace project_format {

inline constexpr size_t kBlobSize = 6400;

// Header words.
inline constexpr size_t kVersionOffset = 0;       // int32 1, not read by the player
inline constexpr size_t kInitialEndOffset = 4;    // float 420.0, superseded by kEndTimeOffset
inline constexpr size_t kInitialRootOffset = 8;   // int32 -1, superseded by kRootOffset
inline constexpr size_t kReservedOffset = 12;     // int32 0
inline constexpr size_t kEndTimeOffset = 16;      // float: endTime in graph-time units

// Streams and the two int16 header values between the float and short streams.
inline constexpr size_t kFloatStreamOffset = 20;
inline constexpr size_t kNodeCountOffset = 2992;
inline constexpr size_t kRootOffset = 2994;
inline constexpr size_t kShortStreamOffset = 2996;
inline constexpr size_t kIntStreamOffset = 3840;
inline constexpr size_t kByteStreamOffset = 4320;

// Each stream ends where the next section begins; the byte stream at the end
// of the blob.
inline constexpr size_t kFloatStreamEnd = kNodeCountOffset;
inline constexpr size_t kShortStreamEnd = kIntStreamOffset;
inline constexpr size_t kIntStreamEnd = kByteStreamOffset;

// Program inputs name one of the player's built-in programs, 0..41.
inline constexpr int32_t kProgramCount = 42;

// References are stored plus one, so a stored 0 means none (-1).
inline constexpr int32_t kStoredOffset = 1;

// The sections above are sized for the invitation, which fills its float,
// short and int streams to the last slot. A show they cannot hold is
// written in the sized layout: version word 2, and at kLayoutTableOffset six
// u32 offsets (float stream, node count and root, short stream, int stream,
// byte stream, end of the byte stream), the float stream right after them.
// Every other version word means the fixed layout.
inline constexpr uint32_t kSizedVersion = 2;
inline constexpr size_t kLayoutTableOffset = 20;
inline constexpr size_t kSizedStreamsOffset = kLayoutTableOffset + 6 * 4;

// What begins a sync section after the streams (project/sync_section.h).
inline constexpr std::string_view kSyncSectionMagic = "VXSYNC01";

// What begins a title section, right after the streams and before any sync
// section (project/title_section.h).
inline constexpr std::string_view kTitleSectionMagic = "VXTITLE1";

// What begins the section of page places, after the title section and before
// any sync section (project/page_places.h).
inline constexpr std::string_view kPagePlacesMagic = "VXPAGES1";

}  // namespace project_format
