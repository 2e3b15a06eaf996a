// The letterbox: full width, height width x 810 / 1920, centred vertically.
#include <gtest/gtest.h>

#include "render/screen.h"

namespace {

TEST(Screen, LetterboxViewportPerMode)
{
    struct Case {
        int32_t w, h;
        Viewport expected;
    };
    // Height and offset both truncate toward zero: 3440 x 810 / 1920 = 1451.25 gives 1451, then
    // (1440 - 1451) / 2 = -5.5 gives -5, not -6. At 1 x 1 the height 0.42 becomes 0.
    const Case cases[] = {
        {1920, 1080, {0, 135, 1920, 810}},
        {1280, 1024, {0, 242, 1280, 540}},
        {1600, 900, {0, 112, 1600, 675}},   // 112.5 truncates
        {3440, 1440, {0, -5, 3440, 1451}},  // taller than the screen: cut
        {1, 1, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // The size goes into the global screen that the checks below read, and no case restores
        // it.
        setScreenSize(c.w, c.h);
        EXPECT_EQ(c.w, screen.screenWidth);
        EXPECT_EQ(c.h, screen.screenHeight);
        EXPECT_EQ(c.expected.height, screen.letterboxHeight) << c.w;
        const Viewport v = letterboxViewport(screen);
        EXPECT_EQ(c.expected.x, v.x) << c.w;
        EXPECT_EQ(c.expected.y, v.y) << c.w;
        EXPECT_EQ(c.expected.width, v.width) << c.w;
        EXPECT_EQ(c.expected.height, v.height) << c.w;
    }
}

}  // namespace
