// The layout arithmetic behind the build's check of the invitation's pages:
// glyph spans from cell increments and black boxes, segments and their pages,
// and the rest rule (own page inside the margin, other pages off the target).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/text_layout.h"

namespace {

// Every printable character advances one unit; letters have a black box
// from 0.1 to 0.9 of it, the space none. One unit is 0.1 in x (size 0.2,
// aspect 2).
std::vector<GlyphMetricsFloat> unitMetrics()
{
    std::vector<GlyphMetricsFloat> m(kFontListCount);
    for (int c = 0x21; c < 0x7f; ++c)
        m[static_cast<size_t>(c)] = {0.8f, 1.0f, {0.1f, 1.0f}, 1.0f, 0.0f};
    m[' '].gmfCellIncX = 1.0f;
    return m;
}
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

TEST(TextLayout, SegmentsSplitAtThreeSpacesAndMapToTheNearestPage)
{
    const std::vector<std::string> rows = {"ab  c     de      fg", "x         yz"};
    const std::vector<TextSegment> first = textSegments(rows[0]);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].column, 0);
    EXPECT_EQ(first[0].length, 5);  // double spaces stay inside
    EXPECT_EQ(first[1].column, 10);
    EXPECT_EQ(first[2].column, 18);
    // The second row lacks the middle page: "yz" at 10 is page 2 (index 1).
    EXPECT_EQ(segmentPages(rows), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 1}}));
}

TEST(TextLayout, RestRuleFlagsEdgesAndIntruders)
{
    const auto m = unitMetrics();
    // Two pages of one row: "aaaa" at columns 0-3, "bbbb" at 14-17. With one
    // unit = 0.1 in x, page 2 starts 1.4 right of page 1.
    const std::vector<std::string> row = {"aaaa          bbbb"};
    struct Case {
        const char* name;
        PageRest rest;
        size_t problems;
        const char* first;  // what the first message names
    };
    const Case cases[] = {
        {"page 1 inside, page 2 off the right", {0, 1.0f, {-0.2f}}, 0, ""},
        {"page 2 entering at the right", {0, 1.0f, {-0.6f}}, 1, "page 2's \"b\""},
        {"page 1 past the left margin, page 2 inside", {0, 1.0f, {-0.99f}}, 2, "outside"},
        {"page 2 rests inside, page 1 off the left", {1, 2.0f, {-1.5f}}, 0, ""},
        {"page 2 past the right margin, page 1 inside", {1, 2.0f, {-0.5f}}, 2, "outside"},
    };
    for (const Case& c : cases) {
        const std::vector<PageRest> rests = {c.rest};
        const std::vector<std::string> problems = checkPageRests(row, rests, m, kSize, kAspect, 0.03f);
        ASSERT_EQ(problems.size(), c.problems) << c.name;
        if (c.problems > 0) {
            EXPECT_NE(problems.front().find(c.first), std::string::npos) << c.name << ": " << problems.front();
        }
    }
}

TEST(TextLayout, OneMessagePerPageRowAndFault)
{
    const auto m = unitMetrics();
    const std::vector<std::string> row = {"aaaa"};
    const std::vector<PageRest> rests = {{0, 1.0f, {-1.2f}}, {0, 1.5f, {-1.2f}}, {0, 2.0f, {-1.2f}}};
    const std::vector<std::string> problems = checkPageRests(row, rests, m, kSize, kAspect, 0.03f);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("at 1.000 s"), std::string::npos) << problems[0];
}

}  // namespace
