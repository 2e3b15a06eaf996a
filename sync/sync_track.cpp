/*
 * Finds keys by binary search, which holds only while they stay in rising row order; setKey keeps
 * that order by inserting at the lower bound. valueAt settles the rows outside the keys first,
 * then blends between the two keys around the row.
 */
#include "sync/sync_track.h"

#include <algorithm>
#include <cmath>

namespace {

auto byRow = [](const SyncKey& key, uint32_t row) { return key.row < row; };

}  // namespace

void SyncTrack::setKey(const SyncKey& key)
{
    auto it = std::lower_bound(keys.begin(), keys.end(), key.row, byRow);
    if (it != keys.end() && it->row == key.row)
        *it = key;
    else
        keys.insert(it, key);
}

size_t SyncTrack::indexAt(uint32_t row) const
{
    return size_t(std::lower_bound(keys.begin(), keys.end(), row, byRow) - keys.begin());
}

bool SyncTrack::deleteKey(uint32_t row)
{
    auto it = std::lower_bound(keys.begin(), keys.end(), row, byRow);
    if (it == keys.end() || it->row != row)
        return false;
    keys.erase(it);
    return true;
}

double SyncTrack::valueAt(double row) const
{
    if (keys.empty())
        return 0.0;
    // NaN falls to the first key rather than indexing anything.
    if (!(row >= keys.front().row))
        return keys.front().value;
    // Past this test the row is at or after the first key and before the last, so the search below
    // yields neither begin() nor end(), and k0 and k1 both exist.
    if (row >= keys.back().row)
        return keys.back().value;
    // The first key past floor(row); the one before it is k0.
    const double whole = std::floor(row);
    auto next = std::upper_bound(keys.begin(), keys.end(), whole,
                                 [](double r, const SyncKey& key) { return r < key.row; });
    const SyncKey& k0 = *(next - 1);
    const SyncKey& k1 = *next;
    // Rows are distinct, so the divisor is at least 1. With keys at rows 4 and 8, row 5 gives t =
    // 0.25, which smooth turns into 0.15625 and ramp into 0.0625.
    double t = (row - k0.row) / (double(k1.row) - double(k0.row));
    switch (k0.interpolation) {
    case SyncInterpolation::Step:
        return k0.value;
    case SyncInterpolation::Linear:
        break;
    case SyncInterpolation::Smooth:
        t = t * t * (3.0 - 2.0 * t);
        break;
    case SyncInterpolation::Ramp:
        t = t * t;
        break;
    }
    return double(k0.value) + (double(k1.value) - double(k0.value)) * t;
}

std::string syncTrackNameProblem(const std::string& name)
{
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
    // characters.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (name.empty() || name.size() > kMaxSyncTrackNameBytes || control)
        return "a track name must be 1 to " + std::to_string(kMaxSyncTrackNameBytes) +
               " bytes with no control character";
    return {};
}
