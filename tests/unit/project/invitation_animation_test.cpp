// The invitation's animation, evaluated through the whole loaded graph on a
// fixed clock at the moments the show's timeline names.
#include <gtest/gtest.h>

#include <cmath>

#include "invitation_fixture.h"

namespace {

// Nodes and ClipNode outputs of the show.
constexpr int kClip = 18, kRow1 = 21, kRow2 = 20, kRow3 = 22, kFade = 24, kOverlay = 26, kSceneTime = 27,
              kSeconds = 29, kCamera = 7;

// Each moment is evaluated on a fresh graph (clip outputs persist between
// frames, so a fresh load shows exactly what that moment writes).
float at(double seconds, int node, int output = 0)
{
    LoadedInvitation show;
    EXPECT_TRUE(show.loaded) << show.error;
    show.evaluateAt(seconds);
    return show.output(node, output);
}

float fadeIn(float localTime)
{
    // Linear from (-0.0654726, ~0) to (1, 0.875).
    return 0.875f * static_cast<float>((localTime + 0.0654726) / 1.0654726);
}

TEST(InvitationAnimation, FadeOfTheFirstShot)
{
    EXPECT_NEAR(at(0.0, kFade), 0.0537, 0.0001);
    EXPECT_NEAR(at(0.0, kFade), fadeIn(0.0f), 1e-6);
    EXPECT_NEAR(at(0.5, kFade), 0.464, 0.0005);
    EXPECT_NEAR(at(0.5, kFade), fadeIn(0.5f), 1e-6);
    for (double s : {1.0, 2.5, 4.5, 8.0})
        EXPECT_EQ(at(s, kFade), 0.875f) << s << " s";
    EXPECT_FLOAT_EQ(at(8.5, kFade), 0.4375f);
}

TEST(InvitationAnimation, FadeOfLaterShots)
{
    // Shot 5 (48 s) fades out over two seconds, the others over one.
    EXPECT_FLOAT_EQ(at(63.0, kFade), 0.4375f);
    EXPECT_FLOAT_EQ(at(16.5, kFade), 0.4375f);
    EXPECT_NEAR(at(33.0, kFade), fadeIn(0.0f), 1e-6);
    EXPECT_EQ(at(100.0, kFade), 0.875f);
    EXPECT_FLOAT_EQ(at(126.5, kFade), 0.4375f);
}

TEST(InvitationAnimation, FadeIsNaNInTheLastSecondOfTheCycle)
{
    for (double s : {127.0, 127.5, 127.99})
        EXPECT_TRUE(std::isnan(at(s, kFade))) << s << " s";
    // The ClipNode's own output too, and the wrap brings the cycle back.
    EXPECT_TRUE(std::isnan(at(127.5, kClip, 14)));
    EXPECT_NEAR(at(128.0, kFade), fadeIn(0.0f), 1e-6);
}

TEST(InvitationAnimation, TextRowsWaitRightOfTheScreenUntil39Seconds)
{
    const float waiting = 2.6910002f + -0.86800003f;
    EXPECT_FLOAT_EQ(waiting, 1.823f);
    for (double s : {0.0, 5.0, 20.0, 32.9, 33.5, 38.9})
        for (int row : {kRow1, kRow2, kRow3})
            EXPECT_EQ(at(s, row), waiting) << s << " s, node " << row;
}

TEST(InvitationAnimation, TextRowsGlideAndRest)
{
    EXPECT_NEAR(at(40.0, kRow1), 0.747, 0.0005);
    for (double s : {42.0, 44.0, 46.0})
        EXPECT_FLOAT_EQ(at(s, kRow1), -0.818f) << s << " s";
    EXPECT_NEAR(at(57.0, kRow1), -2.709, 0.0005);
    // The page resting positions: row 1 and the final exit at the cycle's end.
    EXPECT_NEAR(at(90.0, kRow1), -7.78, 0.01);
    EXPECT_NEAR(at(127.99, kRow1), -15.868, 0.01);
    // Rows 2 and 3 differ from row 1 only where their keys do.
    EXPECT_FLOAT_EQ(at(44.0, kRow2), -0.818f);
    EXPECT_FLOAT_EQ(at(44.0, kRow3), -0.818f);
}

TEST(InvitationAnimation, OverlayStrength)
{
    struct Case {
        double seconds;
        float expected;
    };
    for (Case c : {Case{5.0, 0.0f}, Case{20.0, 0.0f}, Case{36.0, 0.5f}, Case{40.0, 0.8f}, Case{60.0, 0.8f},
                   Case{70.0, 0.0f}, Case{90.0, 0.8f}, Case{127.0, 0.8f}})
        EXPECT_FLOAT_EQ(at(c.seconds, kOverlay), c.expected) << c.seconds << " s";
}

TEST(InvitationAnimation, CameraHalfwayThroughTheFirstShot)
{
    LoadedInvitation show;
    ASSERT_TRUE(show.loaded) << show.error;
    show.evaluateAt(4.5);
    const float pos[3] = {-22.902822f, 4.0338244f, -10.637422f};
    const float dir1[3] = {0.0029724361f, -0.9298802f, 0.3678507f};
    const float dir8[3] = {-0.021936608f, -0.62760836f, 0.7782201f};
    for (int j = 0; j < 3; ++j) {
        EXPECT_FLOAT_EQ(show.output(kCamera, j), pos[j]);
        EXPECT_NEAR(show.output(kCamera, 3 + j), (dir1[j] + dir8[j]) / 2.0f, 1e-7);
        // The GroupNode hands the ClipNode's values on unchanged.
        EXPECT_EQ(show.output(kCamera, j), show.output(kClip, j));
    }
    EXPECT_EQ(show.output(kCamera, 9), 40.0f);
    EXPECT_EQ(show.output(kSeconds, 0), 4.5f);
}

TEST(InvitationAnimation, SceneTimeKeepsRunningWhileTheClipsWrap)
{
    LoadedInvitation show;
    ASSERT_TRUE(show.loaded) << show.error;
    show.evaluateAt(128.0);  // graph time 256
    EXPECT_EQ(show.output(19, 0), 256.0f);
    EXPECT_EQ(show.output(kSceneTime, 0), 67.328f);
    // The first shot starts again: fade-in and the camera of shot 0.
    EXPECT_NEAR(show.output(kFade, 0), fadeIn(0.0f), 1e-6);
    EXPECT_NEAR(show.output(kCamera, 0), -22.902822f, 1e-6);
}

TEST(InvitationAnimation, ColoursFollowTheirKeys)
{
    // Clip 32 at 2.5 s: lineColor halfway between its first two keys.
    EXPECT_FLOAT_EQ(at(2.5, kClip, 18), (4.9349947f + 1.0514468f) / 2.0f);
    EXPECT_FLOAT_EQ(at(2.5, kClip, 15), 0.1f);
    // Clip 33 from 16 s (local 7) on: line colour (1, 0, 1).
    EXPECT_FLOAT_EQ(at(20.0, kClip, 18), 1.0f);
    EXPECT_FLOAT_EQ(at(20.0, kClip, 19), 0.0f);
}

TEST(InvitationAnimation, LaterFramesFollowTheClock)
{
    // One graph over many frames, as the player runs it: each jump of the
    // clock (a seek) shows in the first frame drawn after it, as the seconds
    // node, which is not forced, pulls the time node before it tests the
    // time it gives.
    LoadedInvitation show;
    ASSERT_TRUE(show.loaded) << show.error;
    for (double s : {0.0, 1.0, 8.5, 42.0, 127.5, 128.5, 8.5}) {
        show.evaluateAt(s);
        const float clipTime = static_cast<float>(std::fmod(s, 128.0));
        EXPECT_FLOAT_EQ(show.output(kSeconds, 0), static_cast<float>(s)) << s;
        if (clipTime >= 127.0f) {
            EXPECT_TRUE(std::isnan(show.output(kFade, 0))) << s;
        } else {
            EXPECT_EQ(show.output(kFade, 0), at(clipTime, kFade)) << s;
        }
    }
}

}  // namespace
