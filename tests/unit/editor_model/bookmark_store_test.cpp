// The time line's bookmarks where each kind of show keeps them: the show
// file's section (in place, the rest of the file as it was), a show with
// sync tracks' .rocket file as rows (its keys kept), the run alone for a show
// without a file; and a file changed on disk is not overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/model/bookmark_store.h"
#include "project/embedded_project.h"
#include "sync/rocket_file.h"
#include "test_dir.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(BookmarkStore, InTheShowFilesOwnSection)
{
    const fs::path dir = freshTestDir("bookmark_store");
    const std::string show = (dir / "show.vxshow").string();
    const std::string original(embeddedProjectSource());
    writeBytes(show, original);
    BookmarkStore store;
    std::string error;
    ASSERT_TRUE(store.open(show, &error)) << error;
    EXPECT_TRUE(store.seconds().empty());
    EXPECT_FALSE(store.tempo());
    EXPECT_EQ(store.file(), show);
    ASSERT_TRUE(store.save({4.5, 44.0}, &error)) << error;
    std::string expected = original;
    expected.insert(expected.find("\"version\": 1,") + 13, "\n  \"bookmarks\": [4.5, 44],");
    EXPECT_EQ(readBytes(show), expected);
    ASSERT_TRUE(store.save({44.0}, &error)) << error;

    BookmarkStore again;
    ASSERT_TRUE(again.open(show, &error)) << error;
    EXPECT_EQ(again.seconds(), (std::vector<double>{44.0}));

    // Another program's save meanwhile: not overwritten.
    writeBytes(show, original);
    EXPECT_FALSE(again.save({1.0}, &error));
    EXPECT_NE(error.find(show), std::string::npos) << error;
    EXPECT_EQ(readBytes(show), original);
    EXPECT_EQ(again.seconds(), (std::vector<double>{1.0})) << "kept for the run";
}

// Given the editor's document, the bookmarks are one more of its edits: the
// file takes them with the others when the document is saved.
TEST(BookmarkStore, AnEditOfTheEditorsDocument)
{
    const fs::path dir = freshTestDir("bookmark_store");
    const std::string show = (dir / "show.vxshow").string();
    const std::string original(embeddedProjectSource());
    writeBytes(show, original);
    auto document = std::make_shared<ShowDocument>();
    std::string error;
    ASSERT_TRUE(document->open(show, &error)) << error;
    BookmarkStore store;
    ASSERT_TRUE(store.open(show, &error, document)) << error;
    ASSERT_TRUE(store.save({4.5}, &error)) << error;
    EXPECT_EQ(readBytes(show), original) << "written before the document's save";
    EXPECT_TRUE(document->unsaved());
    EXPECT_EQ(document->project().bookmarks, (std::vector<float>{4.5f}));
    EXPECT_EQ(document->save().outcome, SaveOutcome::InPlace);
    BookmarkStore again;
    ASSERT_TRUE(again.open(show, &error)) << error;
    EXPECT_EQ(again.seconds(), (std::vector<double>{4.5}));
}

TEST(BookmarkStore, InTheRocketFileOfAShowWithSyncTracks)
{
    const fs::path dir = freshTestDir("bookmark_store");
    const fs::path fixtures = fs::path(VX_SOURCE_DIR) / "tests" / "sync";
    const std::string show = (dir / "clear_show.vxshow").string();
    writeBytes(show, readBytes(fixtures / "clear_show.vxshow"));
    writeBytes(dir / "clear_keys.rocket", readBytes(fixtures / "clear_keys.rocket"));
    BookmarkStore store;
    std::string error;
    ASSERT_TRUE(store.open(show, &error)) << error;
    ASSERT_TRUE(store.tempo());
    EXPECT_EQ(store.file(), (dir / "clear_keys.rocket").string());
    // 120 bpm, 4 rows a beat: 8 rows a second.
    ASSERT_TRUE(store.save({2.0, 0.5}, &error)) << error;
    RocketFile before, after;
    ASSERT_TRUE(readRocketText(readBytes(fixtures / "clear_keys.rocket"), before, &error)) << error;
    ASSERT_TRUE(readRocketText(readBytes(dir / "clear_keys.rocket"), after, &error)) << error;
    EXPECT_EQ(after.bookmarks, (std::vector<uint32_t>{4, 16}));
    EXPECT_EQ(after.tracks, before.tracks);
    EXPECT_EQ(readBytes(show), readBytes(fixtures / "clear_show.vxshow")) << "the show file was written";

    BookmarkStore again;
    ASSERT_TRUE(again.open(show, &error)) << error;
    EXPECT_EQ(again.seconds(), (std::vector<double>{0.5, 2.0}));
}

TEST(BookmarkStore, ForTheRunAloneWithoutAFile)
{
    BookmarkStore store;
    std::string error;
    ASSERT_TRUE(store.open("", &error));
    EXPECT_TRUE(store.file().empty());
    ASSERT_TRUE(store.save({3.0}, &error));
    EXPECT_EQ(store.seconds(), (std::vector<double>{3.0}));
    EXPECT_FALSE(store.open("/nonexistent/show.vxshow", &error));

    const fs::path blob = freshTestDir("bookmark_store") / "show.blob";
    writeBytes(blob, std::string("\x02\x00\x00\x00\x10\x00", 6));
    ASSERT_TRUE(store.open(blob.string(), &error)) << error;
    EXPECT_TRUE(store.file().empty()) << "a compiled show keeps none";
}

}  // namespace
