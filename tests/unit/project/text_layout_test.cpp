// The layout arithmetic behind the page check: glyph spans from cell
// increments and black boxes, and a row's segments (its pages).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/text_layout.h"
#include "unit/project/unit_metrics.h"

namespace {

constexpr float kSize = 0.2f, kAspect = 2.0f;

TEST(TextLayout, GlyphSpansFollowTheAdvancesAndSkipSpaces)
{
    const auto m = unitMetrics();
    const std::vector<GlyphSpan> spans = layoutRow("ab c\nd", m, -0.5f, kSize, kAspect);
    ASSERT_EQ(spans.size(), 4u);
    const struct {
        int column;
        float left;
    } expected[] = {{0, -0.49f}, {1, -0.39f}, {3, -0.19f}, {5, -0.49f}};  // a new line starts at x again
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].column, expected[i].column);
        EXPECT_NEAR(spans[i].left, expected[i].left, 1e-6f) << i;
        EXPECT_NEAR(spans[i].right - spans[i].left, 0.08f, 1e-6f) << i;
    }
}

TEST(TextLayout, SegmentsSplitAtThreeSpaces)
{
    const std::vector<TextSegment> first = textSegments("ab  c     de      fg");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].column, 0);
    EXPECT_EQ(first[0].length, 5);  // double spaces stay inside
    EXPECT_EQ(first[1].column, 10);
    EXPECT_EQ(first[2].column, 18);
}

}  // namespace
