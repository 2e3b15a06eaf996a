// The editors' .rocket files: read, written back to the same keys, updated
// in place keeping what an editor keeps there, and refused when a player
// could not use them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sync/rocket_file.h"

namespace {

// As an editor saves it: attributes the player does not know, a key out of
// order, a value written with more digits than a float has.
const char* const kEditorsFile = R"(<?xml version="1.0" encoding="utf-8"?>
<sync rows="10000">
	<tracks>
		<track name="camera:height" folded="0" color="ffb27474">
			<key row="32" value="0.300000" interpolation="2"/>
			<key row="0" value="1.5" interpolation="1"/>
		</track>
		<track name="bgr">
			<key row="8" value="-2" interpolation="0"/>
		</track>
	</tracks>
	<bookmarks>
		<bookmark row="64"/>
	</bookmarks>
</sync>
)";

// The check is an EXPECT because gtest's ASSERT macros return without a value and so cannot stand
// in a function that returns one. After a failed read the caller still gets a RocketFile, and its
// own size checks must stop it from indexing missing tracks.
RocketFile read(const std::string& text)
{
    RocketFile file;
    std::string error;
    EXPECT_TRUE(readRocketText(text, file, &error)) << error;
    return file;
}

TEST(RocketFile, ReadsTracksKeysAndBookmarks)
{
    const RocketFile file = read(kEditorsFile);
    EXPECT_EQ(10000u, file.rows);
    ASSERT_EQ(2u, file.tracks.size());
    EXPECT_EQ("camera:height", file.tracks[0].name);
    ASSERT_EQ(2u, file.tracks[0].keys.size());
    // The text lists row 32 before row 0, yet row 0 comes first here: the reader sorts keys by
    // row. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((SyncKey{0, 1.5f, SyncInterpolation::Linear}), file.tracks[0].keys[0]);
    EXPECT_EQ((SyncKey{32, 0.3f, SyncInterpolation::Smooth}), file.tracks[0].keys[1]);
    // The three keys checked here cover the numbers 0, 1 and 2 of the file's interpolation
    // attribute: Step, Linear and Smooth.
    EXPECT_EQ((SyncKey{8, -2.0f, SyncInterpolation::Step}), file.tracks[1].keys[0]);
    ASSERT_EQ(1u, file.bookmarks.size());
    EXPECT_EQ(64u, file.bookmarks[0]);
}

TEST(RocketFile, WrittenAndReadAgainGivesTheSameFileAndText)
{
    RocketFile file = read(kEditorsFile);
    // Values no short decimal holds exactly travel bit for bit.
    file.tracks[1].keys.push_back({9, 1.0f / 3.0f, SyncInterpolation::Ramp});
    // Negative zero compares equal to zero, so comparing values cannot show a lost sign; the
    // signbit check at the end does that, on index 2 because this key follows rows 8 and 9.
    file.tracks[1].keys.push_back({10, -0.0f, SyncInterpolation::Step});
    // The largest finite float. Digits rounded upward when written could read back as infinity,
    // which the reader refuses.
    file.tracks[1].keys.push_back({11, 3.4028235e38f, SyncInterpolation::Linear});
    const std::string text = writeRocketText(file);
    const RocketFile back = read(text);
    EXPECT_EQ(file, back);
    // Writing is stable too: a file that is read and saved without changes gives the same text.
    EXPECT_EQ(text, writeRocketText(back));
    EXPECT_TRUE(std::signbit(back.tracks[1].keys[2].value));
}

TEST(RocketFile, AnUpdateKeepsWhatTheEditorKeepsThere)
{
    std::vector<SyncTrack> tracks = {{"bgr", {{4, 7.0f, SyncInterpolation::Linear}}}, {"new:track", {}}};
    std::string updated, error;
    ASSERT_TRUE(updateRocketText(kEditorsFile, tracks, 20000, updated, &error)) << error;
    EXPECT_NE(std::string::npos, updated.find("color=\"ffb27474\"")) << updated;
    EXPECT_NE(std::string::npos, updated.find("<bookmark row=\"64\"")) << updated;
    const RocketFile file = read(updated);
    ASSERT_EQ(3u, file.tracks.size());
    EXPECT_EQ(2u, file.tracks[0].keys.size());  // not among `tracks`: as it was
    EXPECT_EQ((std::vector<SyncKey>{{4, 7.0f, SyncInterpolation::Linear}}), file.tracks[1].keys);
    EXPECT_EQ("new:track", file.tracks[2].name);
    EXPECT_EQ(10000u, file.rows) << "rows that hide no key are the editor's";
    EXPECT_FALSE(updateRocketText("<notsync/>", tracks, 0, updated, &error));
}

// Bookmarks replaced as the editors write them (in order, once each), and
// nothing else of the file touched: tracks, keys, colours, rows.
TEST(RocketFile, ABookmarkUpdateKeepsTheRest)
{
    const struct {
        const char* name;
        const char* file;
        std::vector<uint32_t> rows, expected;
    } cases[] = {
        {"replaced", kEditorsFile, {128, 16, 16}, {16, 128}},
        {"all removed", kEditorsFile, {}, {}},
        {"a file without a list", R"(<sync rows="64"><tracks><track name="a"/></tracks></sync>)", {3}, {3}},
        {"a file without tracks", R"(<sync rows="64"/>)", {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string updated, error;
        ASSERT_TRUE(updateRocketBookmarks(c.file, c.rows, updated, &error)) << error;
        RocketFile expected = read(c.file), got = read(updated);
        EXPECT_EQ(got.bookmarks, c.expected);
        expected.bookmarks = c.expected;
        EXPECT_EQ(got, expected) << updated;
        // The list after the tracks, where the editors put it.
        if (updated.find("<tracks") != std::string::npos) {
            EXPECT_LT(updated.find("<tracks"), updated.find("<bookmarks")) << updated;
        }
    }
    std::string updated, error;
    ASSERT_TRUE(updateRocketBookmarks(kEditorsFile, {1}, updated, &error));
    EXPECT_NE(std::string::npos, updated.find("color=\"ffb27474\"")) << updated;
    EXPECT_FALSE(updateRocketBookmarks("<notsync/>", {1}, updated, &error));
}

// An editor shows no row past a file's rows, and a file of 0 rows as no
// rows at all: a file this program makes gives the rows its keys and the
// show need, at least the editors' 128, and an update mends rows that would
// hide a key.
TEST(RocketFile, RowsAreWhatTheKeysAndTheShowNeed)
{
    const std::vector<SyncTrack> none = {{"a", {}}};
    const std::vector<SyncTrack> toRow499 = {{"a", {{3, 1.0f}}}, {"b", {{499, 1.0f}}}, {"c", {}}};
    EXPECT_EQ(kEditorDefaultRows, rocketRowsFor(none, 0));
    EXPECT_EQ(4000u, rocketRowsFor(none, 4000));
    EXPECT_EQ(500u, rocketRowsFor(toRow499, 100));
    EXPECT_EQ(4000u, rocketRowsFor(toRow499, 4000));

    const struct {
        const char* what;
        const char* file;
        const std::vector<SyncTrack>& tracks;
        uint32_t rows;  // what the updated file gives, 0 for none
    } cases[] = {
        {"0 rows: the show's", "<sync rows=\"0\"/>", none, 4000},
        {"0 rows: the keys' when more", "<sync rows=\"0\"/>", toRow499, 4000},
        {"none, and the keys fit the editors' 128", "<sync/>", {{"a", {{127, 1.0f}}}}, 0},
        {"none, and a key past 128", "<sync/>", toRow499, 4000},
        {"fewer than the show's but hiding no key", "<sync rows=\"64\"/>", {{"a", {{63, 1.0f}}}}, 64},
        {"hiding a key", "<sync rows=\"64\"><tracks/></sync>", toRow499, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string updated, error;
        ASSERT_TRUE(updateRocketText(c.file, c.tracks, 4000, updated, &error)) << error;
        EXPECT_EQ(c.rows, read(updated).rows) << updated;
    }
}

TEST(RocketFile, RefusesWhatAPlayerCannotUse)
{
    // Each message is only the part of the error that names the problem. The value 1e99 is a
    // well-formed number but lies beyond a float's range of about 3.4e38, so it gets the same
    // message as "lots".
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"not XML", "<sync><tracks>", "line 1:"},
        {"another document", "<?xml version=\"1.0\"?>\n<project/>", "no <sync> element"},
        {"a key without a row", "<sync><tracks><track name=\"a\"><key value=\"1\"/></track></tracks></sync>",
         "\"row\" must be a whole number"},
        {"a negative row", "<sync><tracks><track name=\"a\"><key row=\"-1\" value=\"1\"/></track></tracks></sync>",
         "\"row\" must be a whole number"},
        {"a value that is no number",
         "<sync><tracks><track name=\"a\"><key row=\"1\" value=\"lots\"/></track></tracks></sync>",
         "not a finite number"},
        {"an infinite value",
         "<sync><tracks><track name=\"a\"><key row=\"1\" value=\"1e99\"/></track></tracks></sync>",
         "not a finite number"},
        {"interpolation 4",
         "<sync><tracks><track name=\"a\"><key row=\"1\" value=\"1\" interpolation=\"4\"/></track></tracks></sync>",
         "not 0 to 3"},
        {"two keys on a row",
         "<sync><tracks><track name=\"a\"><key row=\"1\" value=\"1\"/><key row=\"1\" value=\"2\"/></track>"
         "</tracks></sync>",
         "two keys at row 1"},
        {"a track without a name", "<sync><tracks><track/></tracks></sync>", "a track name must be"},
        {"a track twice", "<sync><tracks><track name=\"a\"/><track name=\"a\"/></tracks></sync>", "twice"},
        {"a bad row count", "<sync rows=\"many\"/>", "not a whole number"},
    };
    // Both the file and the error are new in each round, so a message left by one case cannot
    // satisfy the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RocketFile file;
        std::string error;
        EXPECT_FALSE(readRocketText(c.text, file, &error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        // As with the protocol's faults, the error must fit on one line.
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    }
}

}  // namespace
