// A sync track: a name and its keys at whole rows, evaluated at any
// fractional row in double precision. The keys are kept sorted by row, at
// most one a row, so an editor's SET_KEY on a row that has one replaces it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How a key leads to the next: 0 step, 1 linear, 2 smooth, 3 ramp.
enum class SyncInterpolation : uint8_t { Step = 0, Linear = 1, Smooth = 2, Ramp = 3 };
inline constexpr int kSyncInterpolationCount = 4;

struct SyncKey {
    uint32_t row = 0;
    float value = 0.0f;
    SyncInterpolation interpolation = SyncInterpolation::Step;
    bool operator==(const SyncKey&) const = default;
};

// Limits a well-formed show or editor stays far below (a key on every row
// at 16 rows a second is 68 minutes); past them a file is refused and a
// connection dropped, so hostile input can neither exhaust memory nor make
// one key's insertion slow.
inline constexpr size_t kMaxSyncKeysPerTrack = 1u << 16;
inline constexpr size_t kMaxSyncTrackNameBytes = 1024;
inline constexpr size_t kMaxSyncTracks = 4096;

struct SyncTrack {
    std::string name;
    std::vector<SyncKey> keys;  // rising rows, one key a row at most

    // Inserts the key, or replaces the one at its row.
    void setKey(const SyncKey& key);
    // Removes the key at `row`; false when there is none.
    bool deleteKey(uint32_t row);
    // The index of the first key at or after `row` (keys.size() when none is).
    size_t indexAt(uint32_t row) const;
    // No keys: 0. Before the first key: its value; at or after the last: the
    // last one's. Otherwise k0 is the last key at or before floor(row), k1
    // the next, t = (row - k0.row) / (k1.row - k0.row), shaped by k0's
    // interpolation: step k0, linear t, smooth t*t*(3-2t), ramp t*t.
    double valueAt(double row) const;

    bool operator==(const SyncTrack&) const = default;
};

// "a name of 1 to 1024 bytes with no control character", or "" when `name`
// is one.
std::string syncTrackNameProblem(const std::string& name);
