// Key interpolation, the loop wrap, clip activity and blending of ClipNode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "clip_test_util.h"
#include "graph/node_graph.h"
#include "project/clip_node.h"

namespace {

// Checks clip playback at two levels. The free helpers feed hand-built tracks to InterpolateTrack
// and compare one component with a worked value, and a table covers the kinds, key counts and
// flags. The ClipNodeRun tests append clips to a node, write time and loop length into its inputs,
// call run() and read its outputs. Outputs persist from run to run, so a test that asks whether a
// clip wrote anything first puts a known value there.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fill value makes an unwritten component stand out: if InterpolateTrack skipped it, the
// caller would get -12345 rather than a plausible 0. Keep `component` below the track's component
// count for the same reason.
float interpolate(const ClipTrack& track, int32_t kind, float localTime, int component = 0)
{
    TrackValues out;
    out.fill(-12345.0f);
    InterpolateTrack(track, kind, localTime, out);
    return out[static_cast<size_t>(component)];
}

// Outside the keys the line continues with the slope 10/7: time 0 gives 10 - 10/7 = 8.571428 and
// time 9 gives 20 + 10/7 = 21.428572.
const ClipTrack kTwoKeys = makeTrack(0, 1, {{1.0f, {10}}, {8.0f, {20}}});
const ClipTrack kFourKeys = makeTrack(0, 1, {{0.0f, {10}}, {1.0f, {20}}, {2.0f, {40}}, {3.0f, {30}}});

// The flags bend the Hermite segment from 20 to 40, whose end slopes are both 20 by default. At u
// = 0.25 the slopes weigh 0.140625 (start) and -0.046875 (end). Start flag 2 takes the previous
// slope, 10: 25 - 10 * 0.140625 = 23.59375. End flag 1 takes the next slope, -10: 25 + 30 *
// 0.046875 = 26.40625. Flag 3 averages the two slopes at its key, 15 at the start or 5 at the end.
// The rows for 61 and 115 expect that average too, although 61 has bit 1 clear.
ClipTrack fourKeysWithFlags(int8_t atOne, int8_t atTwo)
{
    return makeTrack(0, 1, {{0.0f, {10}}, {1.0f, {20}, atOne}, {2.0f, {40}, atTwo}, {3.0f, {30}}});
}

struct InterpolationCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string name;
    ClipTrack track;
    // 0 step, 1 linear, 2 Catmull-Rom, 3 cosine, 4 Hermite; other numbers are unknown kinds.
    int32_t kind;
    float localTime;
    float expected;  // NaN: the result must be NaN
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InterpolationCase; without it a failure would dump the struct's raw bytes.
void PrintTo(const InterpolationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Interpolation : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(Interpolation, MatchesTheWorkedValue)
{
    const InterpolationCase& c = GetParam();
    const float v = interpolate(c.track, c.kind, c.localTime);
    // NaN is unequal even to itself, so a NaN expectation needs its own branch; EXPECT_FLOAT_EQ
    // would fail on a correct result.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(v)) << v;
    else
        EXPECT_FLOAT_EQ(v, c.expected);
}

// From 16 on the last two keys form the segment, and its length is 0, so the position within it
// has no finite value and the result is NaN. At 15.5 the segment before it is still in use:
// halfway from 0.875 to 0 is 0.4375.
const ClipTrack kZeroLengthEnd = makeTrack(0, 1, {{15.0f, {0.875f}}, {16.0f, {0}}, {16.0f, {0.875f}}});
const ClipTrack kSingleKey = makeTrack(0, 1, {{3.0f, {2.5f}}});
// The NaN key lies just before the segment from 20 to 40. It enters each Catmull-Rom coefficient
// except the constant one, so with those zeroed the result stays at the start value 20 instead of
// 25.
const ClipTrack kNaNBeforeSegment = makeTrack(0, 1, {{0.0f, {kNaN}}, {1.0f, {20}}, {2.0f, {40}}, {3.0f, {30}}});

// Linear, Catmull-Rom and unflagged Hermite all give 25 at 1.25 on the four keys, so those rows
// alone do not tell the kinds apart. For Catmull-Rom the sum is 0.5 * (40 + 7.5 + 3.125 - 0.625).
// An unknown kind gives 0 with four keys, but a single key returns its value before the kind
// matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Interpolation,
    ::testing::Values(
        // Two keys, linear: inside, and extrapolated on both sides.
        InterpolationCase{"linear_inside", kTwoKeys, 1, 4.5f, 15.0f},
        InterpolationCase{"linear_before_first", kTwoKeys, 1, 0.0f, 8.571428f},
        InterpolationCase{"linear_after_last", kTwoKeys, 1, 9.0f, 21.428572f},
        // Two keys, step.
        InterpolationCase{"step_before", kTwoKeys, 0, 0.0f, 10.0f},
        InterpolationCase{"step_just_before_second", kTwoKeys, 0, 7.99f, 10.0f},
        InterpolationCase{"step_at_second", kTwoKeys, 0, 8.0f, 20.0f},
        InterpolationCase{"step_after", kTwoKeys, 0, 9.0f, 20.0f},
        // Two keys: the smooth kinds fall back to linear.
        InterpolationCase{"catmull_two_keys", kTwoKeys, 2, 0.0f, 8.571428f},
        InterpolationCase{"cosine_two_keys", kTwoKeys, 3, 4.5f, 15.0f},
        InterpolationCase{"hermite_two_keys", kTwoKeys, 4, 9.0f, 21.428572f},
        // Four keys at 0..3 with 10, 20, 40, 30; u = 0.25.
        InterpolationCase{"four_step", kFourKeys, 0, 1.25f, 20.0f},
        InterpolationCase{"four_linear", kFourKeys, 1, 1.25f, 25.0f},
        InterpolationCase{"four_catmull", kFourKeys, 2, 1.25f, 25.0f},
        InterpolationCase{"four_cosine", kFourKeys, 3, 1.25f, 25.580584f},
        InterpolationCase{"four_hermite_no_flags", kFourKeys, 4, 1.25f, 25.0f},
        InterpolationCase{"four_hermite_start_flag_2", fourKeysWithFlags(2, 0), 4, 1.25f, 23.59375f},
        InterpolationCase{"four_hermite_start_flag_1_no_effect", fourKeysWithFlags(1, 0), 4, 1.25f, 25.0f},
        InterpolationCase{"four_hermite_start_flag_3_average", fourKeysWithFlags(3, 0), 4, 1.25f, 24.296875f},
        InterpolationCase{"four_hermite_end_flag_1_next_slope", fourKeysWithFlags(0, 1), 4, 1.25f, 26.40625f},
        InterpolationCase{"four_hermite_end_flag_3_average", fourKeysWithFlags(0, 3), 4, 1.25f, 25.703125f},
        InterpolationCase{"four_hermite_end_flag_61_average", fourKeysWithFlags(0, 61), 4, 1.25f, 25.703125f},
        InterpolationCase{"four_hermite_end_flag_115_average", fourKeysWithFlags(0, 115), 4, 1.25f, 25.703125f},
        InterpolationCase{"four_hermite_end_flag_2_no_effect", fourKeysWithFlags(0, 2), 4, 1.25f, 25.0f},
        // Negative flag bytes: bit 1 and bit 0 of -16 are clear.
        InterpolationCase{"four_hermite_negative_flags", fourKeysWithFlags(-16, -16), 4, 1.25f, 25.0f},
        InterpolationCase{"four_unknown_kind", kFourKeys, 7, 1.25f, 0.0f},
        // Before the first of several keys every smooth kind extends the
        // first segment linearly.
        InterpolationCase{"four_before_first_linear", kFourKeys, 1, -0.5f, 5.0f},
        InterpolationCase{"four_before_first_catmull", kFourKeys, 2, -0.5f, 5.0f},
        InterpolationCase{"four_before_first_cosine", kFourKeys, 3, -0.5f, 5.0f},
        InterpolationCase{"four_before_first_hermite", kFourKeys, 4, -0.5f, 5.0f},
        InterpolationCase{"four_before_first_step", kFourKeys, 0, -0.5f, 10.0f},
        // A NaN Catmull-Rom coefficient counts as zero.
        InterpolationCase{"catmull_nan_coefficients", kNaNBeforeSegment, 2, 1.25f, 20.0f},
        // One key: its value whatever the kind and time.
        InterpolationCase{"single_step", kSingleKey, 0, -5.0f, 2.5f},
        InterpolationCase{"single_linear", kSingleKey, 1, 3.0f, 2.5f},
        InterpolationCase{"single_catmull", kSingleKey, 2, 100.0f, 2.5f},
        InterpolationCase{"single_cosine", kSingleKey, 3, 0.0f, 2.5f},
        InterpolationCase{"single_hermite", kSingleKey, 4, 7.0f, 2.5f},
        InterpolationCase{"single_unknown_kind", kSingleKey, 9, 7.0f, 2.5f},
        // Two keys at the same time end the track: a zero-length segment.
        InterpolationCase{"zero_length_before", kZeroLengthEnd, 1, 15.5f, 0.4375f},
        InterpolationCase{"zero_length_at", kZeroLengthEnd, 1, 16.0f, kNaN},
        InterpolationCase{"zero_length_after", kZeroLengthEnd, 1, 16.5f, kNaN},
        InterpolationCase{"zero_length_hermite", kZeroLengthEnd, 4, 16.5f, kNaN}),
    [](const ::testing::TestParamInfo<InterpolationCase>& info) { return info.param.name; });

TEST(InterpolateTrack, NoKeysGivesZerosForEveryComponent)
{
    // The zeros must really be written: a component left alone would come back as the helper's
    // fill value.
    const ClipTrack empty = makeTrack(0, 3, {});
    for (int kind = 0; kind <= 4; ++kind)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(interpolate(empty, kind, 2.0f, j), 0.0f) << "kind " << kind;
}

TEST(InterpolateTrack, ComponentsAreInterpolatedIndependently)
{
    // Time 0.5 is a quarter of the way, so the third component is -4 + 8 * 0.25 = -2.
    const ClipTrack track = makeTrack(0, 3, {{0.0f, {0, 10, -4}}, {2.0f, {2, 30, 4}}});
    EXPECT_FLOAT_EQ(interpolate(track, 1, 0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(interpolate(track, 1, 0.5f, 1), 15.0f);
    EXPECT_FLOAT_EQ(interpolate(track, 1, 0.5f, 2), -2.0f);
}

TEST(InterpolateTrack, WritesOnlyTheTracksComponents)
{
    const ClipTrack track = makeTrack(0, 2, {{0.0f, {1, 2}}});
    TrackValues out;
    out.fill(-7.0f);
    InterpolateTrack(track, 1, 0.0f, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], -7.0f);
}

TEST(ClipTime, WrapsIntoTheLoop)
{
    struct Case {
        float t, loop, expected;
    };
    // The wrapped range includes 0 and excludes the loop length, so 128 becomes 0. Negative times
    // need more than a remainder: -257 leaves -1, which must be raised by 128 to give 127. A loop
    // of zero, below zero or NaN leaves the time as it is.
    const Case cases[] = {
        {-1.0f, 128.0f, 127.0f}, {130.0f, 128.0f, 2.0f}, {128.0f, 128.0f, 0.0f},
        {4.5f, 128.0f, 4.5f},    {-257.0f, 128.0f, 127.0f}, {5.0f, 0.0f, 5.0f},
        {5.0f, -3.0f, 5.0f},     {-1.0f, kNaN, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapClipTime(c.t, c.loop), c.expected) << c.t << " in " << c.loop;
    EXPECT_TRUE(std::isnan(wrapClipTime(kNaN, 128.0f)));
}

class ClipNodeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = new ClipNode();
        graph.append(node);
        node->inputCount = 2;
        node->outputCount = 4;
        for (int j = 0; j < 4; ++j) {
            node->outputs[j].type = static_cast<int32_t>(ParamType::Float);
            // No track in the tests that rely on it produces -1, so an output still at -1 was not
            // written.
            node->setOutputFloat(j, -1.0f);
        }
        setInputs(0.0f, 0.0f);
    }
    // Input 0 carries the time and input 1 the loop length.
    void setInputs(float t, float loop)
    {
        node->inputs[0] = {-1, floatToWord(t), static_cast<int32_t>(ParamType::Float)};
        node->inputs[1] = {-1, floatToWord(loop), static_cast<int32_t>(ParamType::Float)};
    }
    // Calls run() directly, without the graph's frame evaluation. The default loop of 0 turns
    // wrapping off, and outputs are not reset between calls.
    float runAt(float t, float loop = 0.0f, int output = 0)
    {
        setInputs(t, loop);
        node->run();
        return node->outputFloat(output);
    }

    NodeGraph graph;
    ClipNode* node = nullptr;
};

TEST_F(ClipNodeRun, ClipIsActiveFromStartUntilJustBeforeItsEnd)
{
    // The arguments are start, length, kind, blend and tracks: this clip covers 9 up to, but not
    // including, 9 + 8 = 17.
    node->clips.append(makeClip(9.0f, 8.0f, 1, 0, {makeTrack(0, 1, {{0.0f, {5}}})}));
    struct Case {
        float t;
        bool active;
    };
    for (Case c : {Case{8.99f, false}, Case{9.0f, true}, Case{16.99f, true}, Case{17.0f, false}}) {
        // Without this reset the row for 17 would still read the 5 written at 16.99.
        node->setOutputFloat(0, -1.0f);
        EXPECT_EQ(runAt(c.t), c.active ? 5.0f : -1.0f) << "t = " << c.t;
    }
}

TEST_F(ClipNodeRun, SeesTheWrappedTime)
{
    // A step track whose value is its key time shows which local time it saw.
    node->clips.append(makeClip(0.0f, 128.0f, 0, 0,
                                {makeTrack(0, 1, {{0.0f, {0}}, {2.0f, {2}}, {127.0f, {127}}, {128.0f, {128}}})}));
    EXPECT_EQ(runAt(130.0f, 128.0f), 2.0f);
    EXPECT_EQ(runAt(-1.0f, 128.0f), 127.0f);
    // No wrap without a positive loop length: 130 lies outside the clip.
    node->setOutputFloat(0, -1.0f);
    EXPECT_EQ(runAt(130.0f, 0.0f), -1.0f);
}

TEST_F(ClipNodeRun, LocalTimeIsRelativeToTheClipStart)
{
    // The track starts at output 2 and has two components, so it fills outputs 2 and 3. Time 13 is
    // local time 3, three quarters of the way: 3 and 100 + 400 * 0.75 = 400.
    node->clips.append(makeClip(10.0f, 10.0f, 1, 0, {makeTrack(2, 2, {{0.0f, {0, 100}}, {4.0f, {4, 500}}})}));
    EXPECT_FLOAT_EQ(runAt(13.0f, 0.0f, 2), 3.0f);
    EXPECT_FLOAT_EQ(node->outputFloat(3), 400.0f);
    EXPECT_EQ(node->outputFloat(0), -1.0f);  // not written by any track
}

TEST_F(ClipNodeRun, BlendsSetAddAndMultiplyInListOrder)
{
    struct Case {
        std::string name;
        int32_t blend;
        float afterOne, afterTwo;  // output after the first and the second run
    };
    const Case cases[] = {
        {"set", 0, 3.0f, 3.0f},
        {"add", 1, 2.0f, 5.0f},        // -1 + 3, then + 3 again
        {"multiply", 2, -3.0f, -9.0f},
        {"unknown", 5, -1.0f, -1.0f},  // leaves the output alone
    };
    for (const Case& c : cases) {
        // Assigning an empty list drops the previous case's clip, which would otherwise blend into
        // this one.
        const GrowableArray<AnimationClip> none;
        node->clips = none;
        node->clips.append(makeClip(0.0f, 10.0f, 1, c.blend, {makeTrack(0, 1, {{0.0f, {3}}})}));
        node->setOutputFloat(0, -1.0f);
        EXPECT_EQ(runAt(1.0f), c.afterOne) << c.name;
        EXPECT_EQ(runAt(2.0f), c.afterTwo) << c.name;
    }
}

TEST_F(ClipNodeRun, AnEarlierSetClipResetsAnAddingClipEveryRun)
{
    // The set clip writes 1 and the add clip makes it 1.5 on both runs. Alone, the add clip would
    // grow by 0.5 a run; in the reverse order the set clip would wipe out its share and leave 1.
    node->clips.append(makeClip(0.0f, 10.0f, 1, 0, {makeTrack(0, 1, {{0.0f, {1}}})}));
    node->clips.append(makeClip(0.0f, 10.0f, 1, 1, {makeTrack(0, 1, {{0.0f, {0.5f}}})}));
    EXPECT_EQ(runAt(1.0f), 1.5f);
    EXPECT_EQ(runAt(2.0f), 1.5f);
}

TEST_F(ClipNodeRun, UnknownKindIsCombinedAsZero)
{
    // Several keys are needed here, since a single key gives its value whatever the kind.
    node->clips.append(makeClip(0.0f, 10.0f, 7, 1, {makeTrack(0, 1, {{0.0f, {1}}, {1.0f, {2}}, {2.0f, {3}}})}));
    node->setOutputFloat(0, 4.0f);
    EXPECT_EQ(runAt(1.5f), 4.0f);  // 4 + 0
}

TEST_F(ClipNodeRun, OutputsKeepTheirValuesWhenNoClipIsActive)
{
    node->clips.append(makeClip(0.0f, 1.0f, 1, 0, {makeTrack(0, 1, {{0.0f, {0}}, {1.0f, {1}}})}));
    EXPECT_FLOAT_EQ(runAt(0.5f), 0.5f);
    // The output holds the last value written, 0.5, and does not jump to the clip's final key, 1.
    EXPECT_FLOAT_EQ(runAt(5.0f), 0.5f);
}

TEST_F(ClipNodeRun, AsksToRunAgainEveryFrame)
{
    // The fixture's node was the first one appended, so it is index 0.
    graph.rootIndex = 0;
    for (int frame = 0; frame < 3; ++frame) {
        graph.frameCounter = frame;
        graph.evaluateFrame();
        EXPECT_EQ(node->lastRunFrame, frame);
        // The flag must still be set after the evaluation, so that the next frame runs the node
        // again though its inputs have not changed.
        EXPECT_TRUE(node->forcedRun);
    }
}

TEST_F(ClipNodeRun, LaterClipsOverwriteEarlierOnes)
{
    node->clips.append(makeClip(0.0f, 10.0f, 1, 0, {makeTrack(0, 1, {{0.0f, {1}}})}));
    // The clips overlap from 5 to 10. At 6 both are active and write in list order, so the second
    // one's 2 remains.
    node->clips.append(makeClip(5.0f, 10.0f, 1, 0, {makeTrack(0, 1, {{0.0f, {2}}})}));
    EXPECT_EQ(runAt(4.0f), 1.0f);
    EXPECT_EQ(runAt(6.0f), 2.0f);
}

}  // namespace
