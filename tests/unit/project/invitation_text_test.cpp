// The three rows of the invitation: lengths, characters and the columns at
// which their segments line up into pages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "invitation_fixture.h"
#include "project/text_layout.h"

namespace {

using Segments = std::vector<std::pair<int, int>>;  // column, length

// Segments are separated by runs of three or more spaces; inside a segment
// at most two spaces follow each other (the splitter of the build's layout
// check).
Segments segmentsOf(const std::string& row)
{
    Segments out;
    for (const TextSegment& s : textSegments(row))
        out.emplace_back(s.column, s.length);
    return out;
}

TEST(InvitationText, SegmentSplitterFindsSegments)
{
    EXPECT_EQ(segmentsOf("ab  c     def"), (Segments{{0, 5}, {10, 3}}));
}

TEST(InvitationText, RowsHaveTheirLengthsAndPageColumns)
{
    LoadedInvitation show;
    ASSERT_TRUE(show.loaded) << show.error;
    ASSERT_EQ(show.info.texts.size(), 3u);

    struct Row {
        int node;
        size_t length;
        Segments segments;
    };
    // Pages: greeting, reminder, event, programme, closing (rows 1-2), welcome.
    const Row rows[3] = {
        {10, 433, {{0, 12}, {59, 15}, {137, 9}, {225, 21}, {320, 15}, {413, 20}}},
        {15, 443, {{0, 9}, {57, 21}, {137, 11}, {227, 20}, {323, 8}, {423, 20}}},
        {16, 454, {{0, 7}, {62, 22}, {139, 11}, {229, 23}, {431, 23}}},
    };
    for (int r = 0; r < 3; ++r) {
        const auto& [node, text] = show.info.texts[static_cast<size_t>(r)];
        const std::string row = text;
        EXPECT_EQ(node, rows[r].node);
        EXPECT_EQ(row.size(), rows[r].length) << "row " << r + 1;
        EXPECT_EQ(segmentsOf(row), rows[r].segments) << "row " << r + 1 << ": " << row;
        for (char c : row)
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << "row " << r + 1 << " holds byte " << int(c);
    }
}

}  // namespace
