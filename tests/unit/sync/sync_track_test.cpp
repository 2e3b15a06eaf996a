// Track evaluation against the formulas at chosen rows (before the first
// key, on a key, between keys, after the last) for the four interpolations,
// key editing, and the tempo's row arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "sync/sync_timeline.h"
#include "sync/sync_track.h"

namespace {

SyncTrack twoKeys(SyncInterpolation first)
{
    // 2 at row 10, 6 at row 30; the first key's interpolation shapes the gap.
    return {"t", {{10, 2.0f, first}, {30, 6.0f, SyncInterpolation::Step}}};
}

TEST(SyncTrack, EvaluatesEachInterpolationAsItsFormula)
{
    const struct {
        SyncInterpolation kind;
        double row;
        double expected;
    } cases[] = {
        // Before the first key and at or after the last: the nearest value.
        {SyncInterpolation::Linear, 0.0, 2.0},
        {SyncInterpolation::Linear, 9.999, 2.0},
        {SyncInterpolation::Linear, 30.0, 6.0},
        {SyncInterpolation::Linear, 1e9, 6.0},
        // On the first key.
        {SyncInterpolation::Smooth, 10.0, 2.0},
        // Step holds k0's value up to the next key.
        {SyncInterpolation::Step, 29.999, 2.0},
        // t = (row - 10) / 20.
        {SyncInterpolation::Linear, 15.0, 2.0 + 4.0 * 0.25},
        {SyncInterpolation::Linear, 20.5, 2.0 + 4.0 * 0.525},
        {SyncInterpolation::Smooth, 15.0, 2.0 + 4.0 * (0.25 * 0.25 * (3.0 - 2.0 * 0.25))},
        {SyncInterpolation::Smooth, 25.0, 2.0 + 4.0 * (0.75 * 0.75 * (3.0 - 2.0 * 0.75))},
        {SyncInterpolation::Ramp, 15.0, 2.0 + 4.0 * 0.0625},
        {SyncInterpolation::Ramp, 29.5, 2.0 + 4.0 * (0.975 * 0.975)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolation " << int(c.kind) << " row " << c.row);
        // Double precision throughout: exact to the last bits of a double.
        EXPECT_DOUBLE_EQ(c.expected, twoKeys(c.kind).valueAt(c.row));
    }
}

TEST(SyncTrack, TheKeyAtOrBeforeTheWholeRowLeads)
{
    // Three keys: between 20 and 21 the second key (linear) leads, not the
    // first (step).
    const SyncTrack track{"t",
                          {{0, 1.0f, SyncInterpolation::Step},
                           {20, 3.0f, SyncInterpolation::Linear},
                           {40, 5.0f, SyncInterpolation::Step}}};
    EXPECT_DOUBLE_EQ(1.0, track.valueAt(19.9));
    EXPECT_DOUBLE_EQ(3.0 + 2.0 * (0.5 / 20.0), track.valueAt(20.5));
    EXPECT_DOUBLE_EQ(5.0, track.valueAt(40.0));
}

TEST(SyncTrack, NoKeysIsZeroAndOneKeyIsItsValueEverywhere)
{
    EXPECT_EQ(0.0, SyncTrack{}.valueAt(12.5));
    const SyncTrack one{"t", {{7, -3.5f, SyncInterpolation::Ramp}}};
    for (double row : {0.0, 7.0, 7.5, 1e6, std::nan("")})
        EXPECT_EQ(-3.5, one.valueAt(row)) << row;
}

TEST(SyncTrack, SetKeyKeepsRowsSortedAndReplacesOnTheSameRow)
{
    SyncTrack track;
    track.setKey({30, 1.0f, SyncInterpolation::Step});
    track.setKey({10, 2.0f, SyncInterpolation::Linear});
    track.setKey({20, 3.0f, SyncInterpolation::Smooth});
    track.setKey({20, 4.0f, SyncInterpolation::Ramp});
    ASSERT_EQ(3u, track.keys.size());
    EXPECT_EQ((SyncKey{10, 2.0f, SyncInterpolation::Linear}), track.keys[0]);
    EXPECT_EQ((SyncKey{20, 4.0f, SyncInterpolation::Ramp}), track.keys[1]);
    EXPECT_EQ((SyncKey{30, 1.0f, SyncInterpolation::Step}), track.keys[2]);
    EXPECT_TRUE(track.deleteKey(20));
    EXPECT_FALSE(track.deleteKey(20));
    EXPECT_FALSE(track.deleteKey(11));
    ASSERT_EQ(2u, track.keys.size());
    EXPECT_EQ(30u, track.keys[1].row);
}

TEST(SyncTempo, RowsFollowTheMusicAtEachTempo)
{
    const struct {
        float bpm;
        int rowsPerBeat;
        double seconds;
        double row;
    } cases[] = {
        {120.0f, 4, 1.0, 8.0},
        {125.0f, 8, 3.0, 50.0},          // 16.667 rows a second
        {60.0f, 1, 90.5, 90.5},
        {174.0f, 4, 10.0, 116.0},
        {133.5f, 6, 2.0, 26.7},
    };
    for (const auto& c : cases) {
        const SyncTempo tempo{c.bpm, c.rowsPerBeat};
        EXPECT_NEAR(c.row, tempo.rowAt(c.seconds), 1e-9) << c.bpm << " bpm";
    }
    EXPECT_EQ("1:1", (SyncTempo{120.0f, 4}).barBeat(0.0));
    EXPECT_EQ("1:4", (SyncTempo{120.0f, 4}).barBeat(15.9));
    EXPECT_EQ("2:1", (SyncTempo{120.0f, 4}).barBeat(16.0));
    EXPECT_EQ("21:3", (SyncTempo{120.0f, 4}).barBeat(329.0));
}

// A seek to a row lands on the first frame that shows it, by the frames'
// own arithmetic, whatever the rounding of the tempo.
TEST(SyncTempo, TheFirstFrameOfARowShowsThatRowAndItsPredecessorDoesNot)
{
    for (const SyncTempo tempo : {SyncTempo{120.0f, 4}, SyncTempo{125.0f, 8}, SyncTempo{130.0f, 4},
                                  SyncTempo{133.3f, 6}, SyncTempo{999.0f, 64}}) {
        for (uint32_t row : {0u, 1u, 3u, 64u, 1000u, 123457u}) {
            const uint64_t frame = firstFrameOfRow(tempo, row, 44100.0);
            const auto rowOf = [&](uint64_t f) { return tempo.rowAt(double(f) / 44100.0); };
            SCOPED_TRACE(testing::Message() << tempo.bpm << " bpm, " << tempo.rowsPerBeat << " rows a beat, row "
                                            << row);
            EXPECT_GE(rowOf(frame), double(row));
            EXPECT_EQ(row, uint32_t(std::floor(rowOf(frame))));
            if (frame > 0) {
                EXPECT_LT(rowOf(frame - 1), double(row));
            }
        }
    }
}

TEST(SyncTempo, ProblemsAreNamed)
{
    EXPECT_EQ("", syncTempoProblem(120.0, 4));
    EXPECT_NE("", syncTempoProblem(0.0, 4));
    EXPECT_NE("", syncTempoProblem(-5.0, 4));
    EXPECT_NE("", syncTempoProblem(std::nan(""), 4));
    EXPECT_NE("", syncTempoProblem(1001.0, 4));
    EXPECT_NE("", syncTempoProblem(120.0, 0));
    EXPECT_NE("", syncTempoProblem(120.0, 65));
}

}  // namespace
