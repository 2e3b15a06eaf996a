// The time line's logic: the beat grid at each zoom, the section marks, the
// bookmarks and their rows in a .rocket file.
#include <gtest/gtest.h>

#include "editor/model/time_line.h"

namespace {

std::vector<uint64_t> rowsOf(const std::vector<GridLine>& lines)
{
    std::vector<uint64_t> rows;
    for (const GridLine& l : lines)
        rows.push_back(l.row);
    return rows;
}

TEST(BeatGrid, IsAsFineAsTheSpacingAllows)
{
    // 120 bpm, 4 rows a beat: a row every 1/8 s, a beat every 0.5 s, a bar
    // every 2 s.
    const SyncTempo tempo{120.0f, 4};
    const struct {
        const char* name;
        double from, to, spacing;
        std::vector<uint64_t> rows;
    } cases[] = {
        {"rows", 0.0, 1.0, 0.1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"beats", 0.9, 3.1, 0.2, {8, 12, 16, 20, 24}},
        {"bars", 0.0, 6.5, 1.0, {0, 16, 32, 48}},
        {"every second bar", 0.0, 9.0, 3.0, {0, 32, 64}},
        {"every fourth bar", 1.0, 20.0, 7.0, {64, 128}},
        {"a span before the show's start", -5.0, 0.2, 0.1, {0, 1}},
        {"an empty span", 3.0, 2.0, 0.1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(beatGrid(tempo, c.from, c.to, c.spacing)), c.rows) << c.name;

    const std::vector<GridLine> lines = beatGrid(tempo, 1.5, 2.25, 0.1);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], (GridLine{1.5, GridLevel::Beat, 12})) << "the 12th row is a beat";
    EXPECT_EQ(lines[2].level, GridLevel::Row);
    EXPECT_EQ(lines[4].level, GridLevel::Bar);
    EXPECT_DOUBLE_EQ(lines[4].seconds, 2.0);
}

TEST(SectionMarks, LoopOnlyWithBothSetInOrder)
{
    SectionMarks marks;
    EXPECT_FALSE(marks.looping());
    marks.setA(4.0);
    EXPECT_FALSE(marks.looping()) << "A alone";
    marks.setB(2.0);
    EXPECT_TRUE(marks.looping());
    EXPECT_EQ(marks.a(), 2.0) << "set the other way round, they swap";
    EXPECT_EQ(marks.b(), 4.0);
    marks.setB(2.0);
    EXPECT_FALSE(marks.looping()) << "an empty section";
    marks.clear();
    EXPECT_FALSE(marks.a() || marks.b());
}

TEST(Bookmarks, KeptInOrderOnceEach)
{
    Bookmarks b;
    EXPECT_TRUE(b.add(44.0));
    EXPECT_TRUE(b.add(4.5));
    EXPECT_TRUE(b.add(72.0));
    EXPECT_FALSE(b.add(44.0)) << "twice";
    EXPECT_FALSE(b.add(-1.0));
    EXPECT_EQ(b.seconds(), (std::vector<double>{4.5, 44.0, 72.0}));
    EXPECT_EQ(b.forKey(1), 4.5);
    EXPECT_EQ(b.forKey(3), 72.0);
    EXPECT_EQ(b.forKey(4), std::nullopt);
    EXPECT_EQ(b.forKey(0), std::nullopt) << "the tenth";
    EXPECT_EQ(b.near(43.8, 0.5), 1u);
    EXPECT_EQ(b.near(43.0, 0.5), std::nullopt);
    EXPECT_TRUE(b.remove(0));
    EXPECT_FALSE(b.remove(5));
    EXPECT_EQ(b.seconds(), (std::vector<double>{44.0, 72.0}));
    b.assign({3.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0});
    EXPECT_EQ(b.seconds().size(), 10u);
    EXPECT_EQ(b.forKey(0), 10.0);
}

// A .rocket file's rows come back as the same rows, at tempi whose rows are
// no whole number of frames; a moment inside a row is that row.
TEST(Bookmarks, RowsOfARocketFileRoundTrip)
{
    for (const SyncTempo tempo : {SyncTempo{120.0f, 4}, SyncTempo{133.7f, 8}, SyncTempo{97.0f, 3}}) {
        const std::vector<uint32_t> rows = {0, 1, 17, 64, 1000, 40001};
        EXPECT_EQ(bookmarkRows(tempo, bookmarkSeconds(tempo, rows)), rows) << tempo.bpm;
    }
    const SyncTempo tempo{120.0f, 4};
    EXPECT_EQ(bookmarkSeconds(tempo, {16}), (std::vector<double>{2.0}));
    EXPECT_EQ(bookmarkRows(tempo, {2.1, 2.124, 2.125}), (std::vector<uint32_t>{16, 17}));
}

}  // namespace
