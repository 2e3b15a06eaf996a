// The show's last frame: the latest clock count whose graph time is before
// the end, for ends at a frame, between frames, where the float count steps
// by whole blocks of frames, before the first frame and past the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "graph/clock.h"

namespace {

TEST(LastFrame, IsTheLatestCountBeforeTheEnd)
{
    const struct {
        float endTime;
        uint32_t last;
    } fixed[] = {
        {0.0f, 0},
        {-3.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1.0f, 22049},  // 0.5 s: frame 22050 is the end itself
        {std::numeric_limits<float>::infinity(), UINT32_MAX},
        {1e30f, UINT32_MAX},
    };
    for (const auto& c : fixed) {
        SCOPED_TRACE(c.endTime);
        EXPECT_EQ(c.last, lastFrameBefore(c.endTime));
    }
    // Between frames, and where frames past 2^24 share one float count.
    for (float end : {1.00001f, 2.5f, 761.3f, 99999.0f, 194783.0f}) {
        SCOPED_TRACE(end);
        const uint32_t last = lastFrameBefore(end);
        EXPECT_LT(graphTimeFromFrames(last), end);
        EXPECT_FALSE(graphTimeFromFrames(last + 1) < end);
    }
}

}  // namespace
