// Render scale: the size of the show's targets for each --scale and screen,
// and where the blur pyramid's levels end at that size.
#include <gtest/gtest.h>

#include "project/render_scale.h"
#include "render/blur_pyramid.h"
#include "render/screen.h"

namespace {

TEST(RenderScale, TargetSizesAndPyramidEndsForScalesAndScreens)
{
    struct Case {
        RenderScale scale;
        int32_t screenWidth;  // the letterbox height follows from it
        RenderSize size;
        int levels;           // pyramid levels drawn
        LevelSize last;       // the smallest of them
    };
    const Case cases[] = {
        {{false, 1.0}, 1920, {1920, 810}, 8, {15, 6}},
        {{false, 0.5}, 1920, {960, 405}, 8, {7, 3}},
        {{false, 0.25}, 1920, {480, 203}, 8, {3, 1}},    // 202.5 rounds up
        {{false, 0.75}, 1920, {1440, 608}, 8, {11, 4}},  // 607.5 rounds up
        {{false, 0.33}, 1920, {634, 267}, 8, {4, 2}},    // 633.6 up, 267.3 down
        {{false, 2.0}, 1920, {3840, 1620}, 8, {30, 12}},
        {{false, 0.5}, 3840, {960, 405}, 8, {7, 3}},     // a factor ignores the screen
        {{true, 1.0}, 1280, {1280, 540}, 8, {10, 4}},
        {{true, 1.0}, 3840, {3840, 1620}, 8, {30, 12}},
        {{true, 1.0}, 1600, {1600, 675}, 8, {12, 5}},
        {{true, 1.0}, 64, {64, 27}, 7, {1, 1}},          // a tiny capture: the pyramid stops at 1 x 1
        {{true, 1.0}, 2, {2, 1}, 2, {1, 1}},
        {{true, 1.0}, 1, {1, 1}, 1, {1, 1}},             // letterbox 0 is raised to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scale.fitScreen ? "screen" : "factor ") << c.scale.factor << " on "
                                        << c.screenWidth);
        const RenderSize size = renderSizeFor(c.scale, c.screenWidth, computeLetterboxHeight(c.screenWidth));
        EXPECT_EQ(c.size.width, size.width);
        EXPECT_EQ(c.size.height, size.height);
        const PyramidLevels levels = pyramidLevelSizes(static_cast<uint32_t>(size.width),
                                                       static_cast<uint32_t>(size.height));
        EXPECT_EQ(c.levels, levels.count);
        EXPECT_EQ(c.last, levels.sizes[static_cast<size_t>(levels.count - 1)]);
    }
}

TEST(RenderScale, PyramidLevelsHalveTruncateAndRaiseToOne)
{
    const PyramidLevels l = pyramidLevelSizes(100, 3);
    ASSERT_EQ(7, l.count);
    const LevelSize want[] = {{100, 3}, {50, 1}, {25, 1}, {12, 1}, {6, 1}, {3, 1}, {1, 1}};
    for (int i = 0; i < l.count; ++i)
        EXPECT_EQ(want[i], l.sizes[static_cast<size_t>(i)]) << "level " << i;
}

TEST(RenderScale, AuthoredSizesMoveWithTheirOwnAxis)
{
    const RenderSize half{960, 405};
    EXPECT_EQ(960, scaleWidth(1920, half));
    EXPECT_EQ(405, scaleHeight(810, half));
    EXPECT_EQ(480, scaleWidth(960, half));     // a half-size target stays half size
    EXPECT_EQ(203, scaleHeight(405, half));    // 202.5 rounds up
    EXPECT_EQ(1, scaleWidth(1, half));         // never 0
    EXPECT_EQ(0, scaleWidth(0, half));         // invalid sizes stay invalid
    EXPECT_EQ(-5, scaleHeight(-5, half));
    EXPECT_EQ(INT32_MAX, scaleWidth(INT32_MAX, RenderSize{3840, 1620}));  // clamped, not wrapped
    const RenderSize screen{1280, 540};        // --scale screen on 1280x720
    EXPECT_EQ(1280, scaleWidth(1920, screen));
    EXPECT_EQ(540, scaleHeight(810, screen));
    EXPECT_DOUBLE_EQ(2.0 / 3.0, screen.factor());
}

}  // namespace
