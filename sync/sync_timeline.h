// The sync tracks of a show and the tempo that lays them over the music:
// row = music seconds x rows per second, where rows per second is
// beats per minute / 60 x rows per beat. Shared by the show's SyncNodes
// (which read it every frame) and, in the live show, the editor connection
// (which changes its keys); both live on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sync/sync_track.h"

// The tempi a show may give: a sane bound, far beyond music, that keeps
// every row of the clock's 97391 s within 32 bits.
inline constexpr double kMaxSyncBpm = 1000.0;
inline constexpr int32_t kMaxSyncRowsPerBeat = 64;

struct SyncTempo {
    float bpm = 120.0f;
    int32_t rowsPerBeat = 4;

    double rowsPerSecond() const { return double(bpm) / 60.0 * double(rowsPerBeat); }
    // The fractional row at a music time.
    double rowAt(double musicSeconds) const { return musicSeconds * rowsPerSecond(); }
    // "1:1" for row 0: the bar (of four beats) and the beat in it, from 1.
    std::string barBeat(double row) const;
};

// "" when the tempo is one a show may have, else what is wrong.
std::string syncTempoProblem(double bpm, int64_t rowsPerBeat);

struct SyncTimeline {
    SyncTempo tempo;
    std::vector<SyncTrack> tracks;

    // The index of the track called `name`, or -1.
    int32_t find(const std::string& name) const;
};

// The row of a show's last frame (graph/clock.h's lastFrameBefore, on the
// show's clock of 44100 frames a second), for a show that ends at graph
// time `endTime`: the furthest an editor's cursor can take the show.
uint32_t lastShowRow(const SyncTempo& tempo, float endTime);

// The first frame of a clock counting `framesPerSecond` whose row is at
// least `row`: a seek there shows the whole row `row`, the same row the
// frames' own arithmetic gives (the frame's seconds x rows per second).
uint64_t firstFrameOfRow(const SyncTempo& tempo, uint32_t row, double framesPerSecond);
