/*
 * Turns rows into bar labels and clock frames, and a show's end into a row, all at one constant
 * tempo. The divisions need a tempo that syncTempoProblem accepts, since a zero rowsPerBeat or
 * rate would be a divisor.
 */
#include "sync/sync_timeline.h"

#include <algorithm>
#include <cmath>

#include "graph/clock.h"

std::string SyncTempo::barBeat(double row) const
{
    // Negative rows count as row 0. At 4 rows a beat, row 21 is in beat 5 from zero, shown as 2:2.
    const int64_t beat = int64_t(std::floor(std::max(row, 0.0) / double(rowsPerBeat)));
    return std::to_string(beat / 4 + 1) + ":" + std::to_string(beat % 4 + 1);
}

std::string syncTempoProblem(double bpm, int64_t rowsPerBeat)
{
    // Written as a negation so that a NaN bpm is refused too.
    if (!(bpm > 0.0 && bpm <= kMaxSyncBpm))
        return "\"bpm\" must be above 0 and at most " + std::to_string(int(kMaxSyncBpm));
    if (rowsPerBeat < 1 || rowsPerBeat > kMaxSyncRowsPerBeat)
        return "\"rowsPerBeat\" must be a whole number from 1 to " + std::to_string(kMaxSyncRowsPerBeat);
    return {};
}

int32_t SyncTimeline::find(const std::string& name) const
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].name == name)
            return int32_t(i);
    return -1;
}

uint64_t firstFrameOfRow(const SyncTempo& tempo, uint32_t row, double framesPerSecond)
{
    const double rate = tempo.rowsPerSecond();
    const auto rowOf = [&](uint64_t frame) { return tempo.rowAt(double(frame) / framesPerSecond); };
    // At 120 bpm, 4 rows a beat and 60 frames a second, row 3 falls at 3 / 8 * 60 = 22.5, so frame
    // 23.
    uint64_t frame = uint64_t(std::ceil(double(row) / rate * framesPerSecond));
    // The division and its inverse may each round by an ulp: settle on the
    // exact first frame by the frames' own arithmetic.
    while (rowOf(frame) < double(row))
        ++frame;
    while (frame > 0 && rowOf(frame - 1) >= double(row))
        --frame;
    return frame;
}

uint32_t lastShowRow(const SyncTempo& tempo, float endTime)
{
    const double row = std::floor(tempo.rowAt(double(lastFrameBefore(endTime)) / 44100.0));
    return uint32_t(std::min(row, double(UINT32_MAX)));
}
