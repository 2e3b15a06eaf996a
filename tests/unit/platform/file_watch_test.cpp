// FileWatch: the saves an editor makes (in place, or a temporary file renamed
// over the old one) are one change of the watched file; other files of its
// folder are not; a watched folder reports each file that changed in it;
// folders and linked files are followed by their paths; lost notices are told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_watch.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = freshTestDir("file_watch");
        fs::create_directories(dir_ / "shaders");
        write(dir_ / "show.vxshow", "first");
        std::string error;
        watch_ = FileWatch::create(&error);
        ASSERT_TRUE(watch_) << error;
    }
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path dir_;
    std::unique_ptr<FileWatch> watch_;
};

TEST_F(FileWatchTest, EditorSavesOfTheFileAreSeenOnce)
{
    const std::string show = (dir_ / "show.vxshow").string();
    std::string error;
    ASSERT_TRUE(watch_->addFile(show, &error)) << error;
    EXPECT_TRUE(watch_->changes().empty());

    write(show, "in place");
    EXPECT_EQ(std::vector<std::string>{show}, watch_->changes());
    EXPECT_TRUE(watch_->changes().empty()) << "each change is reported once";

    // A temporary file renamed over the old one.
    write(dir_ / ".show.vxshow.tmp", "through a rename");
    fs::rename(dir_ / ".show.vxshow.tmp", show);
    EXPECT_EQ(std::vector<std::string>{show}, watch_->changes());

    // Other files of the folder are not the watched one.
    write(dir_ / "notes.txt", "x");
    EXPECT_TRUE(watch_->changes().empty());
}

TEST_F(FileWatchTest, AWatchedFolderReportsEachChangedFile)
{
    const std::string shaders = (dir_ / "shaders").string();
    std::string error;
    ASSERT_TRUE(watch_->addFolder(shaders, &error)) << error;
    write(dir_ / "shaders" / "program33.frag", "a");
    write(dir_ / "shaders" / "program33.frag", "b");
    write(dir_ / "shaders" / "program18.frag", "c");
    EXPECT_EQ((std::vector<std::string>{shaders + "/program33.frag", shaders + "/program18.frag"}), watch_->changes());
}

// Paths are followed by name: what goes away counts as changed and is
// watched again when something of that name is back.
TEST_F(FileWatchTest, AFolderIsFollowedByItsPathThroughDeletesAndRenames)
{
    const std::string shaders = (dir_ / "shaders").string();
    const std::string prelude = shaders + "/prelude";
    std::string error;
    ASSERT_TRUE(watch_->addFolder(shaders, &error)) << error;
    ASSERT_TRUE(watch_->addFolder(prelude, &error)) << "not there yet is no error: " << error;
    write(dir_ / "shaders" / "program33.frag", "a");
    EXPECT_EQ(std::vector<std::string>{shaders + "/program33.frag"}, watch_->changes());

    // A deleted file is a change.
    fs::remove(dir_ / "shaders" / "program33.frag");
    EXPECT_EQ(std::vector<std::string>{shaders + "/program33.frag"}, watch_->changes());

    // A prelude/ made after the start is watched from then on, with what it holds.
    fs::create_directories(dir_ / "tmp-prelude");
    write(dir_ / "tmp-prelude" / "head.glsl", "h");
    fs::rename(dir_ / "tmp-prelude", prelude);
    EXPECT_EQ(std::vector<std::string>{prelude + "/head.glsl"}, watch_->changes());
    write(fs::path(prelude) / "head.glsl", "h2");
    EXPECT_EQ(std::vector<std::string>{prelude + "/head.glsl"}, watch_->changes());

    // rm -rf prelude && cp -r ...: gone (the folder itself changed), then back.
    fs::remove_all(prelude);
    EXPECT_EQ((std::vector<std::string>{prelude + "/head.glsl", prelude}), watch_->changes());
    fs::create_directories(prelude);
    write(fs::path(prelude) / "body.glsl", "b");
    EXPECT_EQ(std::vector<std::string>{prelude + "/body.glsl"}, watch_->changes());
    write(fs::path(prelude) / "body.glsl", "b2");
    EXPECT_EQ(std::vector<std::string>{prelude + "/body.glsl"}, watch_->changes());

    // The folder renamed away and another put in its place: the new one is
    // followed, the old one no more.
    fs::rename(dir_ / "shaders", dir_ / "old-shaders");
    const std::vector<std::string> gone = watch_->changes();
    EXPECT_NE(gone.end(), std::find(gone.begin(), gone.end(), shaders)) << "the folder went away";
    fs::create_directories(dir_ / "shaders");
    write(dir_ / "shaders" / "program18.frag", "c");
    const std::vector<std::string> back = watch_->changes();
    EXPECT_NE(back.end(), std::find(back.begin(), back.end(), shaders + "/program18.frag"));
    write(dir_ / "old-shaders" / "program28.frag", "d");
    for (const std::string& path : watch_->changes())
        EXPECT_EQ(std::string::npos, path.find("program28")) << "the renamed folder is not followed: " << path;
}

TEST_F(FileWatchTest, ALinkedFileIsFollowedToItsTarget)
{
    fs::create_directories(dir_ / "elsewhere");
    write(dir_ / "elsewhere" / "real.vxshow", "one");
    write(dir_ / "elsewhere" / "other.vxshow", "two");
    const std::string link = (dir_ / "show-link.vxshow").string();
    fs::create_symlink(dir_ / "elsewhere" / "real.vxshow", link);
    std::string error;
    ASSERT_TRUE(watch_->addFile(link, &error)) << error;
    EXPECT_TRUE(watch_->changes().empty());

    write(dir_ / "elsewhere" / "real.vxshow", "edited through the target");
    EXPECT_EQ(std::vector<std::string>{link}, watch_->changes());

    // The link pointed elsewhere: that file is followed from then on.
    fs::remove(link);
    fs::create_symlink(dir_ / "elsewhere" / "other.vxshow", link);
    EXPECT_EQ(std::vector<std::string>{link}, watch_->changes());
    write(dir_ / "elsewhere" / "other.vxshow", "edited");
    EXPECT_EQ(std::vector<std::string>{link}, watch_->changes());
}

// More notices than the system queues: the watch says it lost some, once.
TEST_F(FileWatchTest, AnOverflowIsToldNotSkipped)
{
    std::string error;
    ASSERT_TRUE(watch_->addFolder((dir_ / "shaders").string(), &error)) << error;
    EXPECT_FALSE(watch_->lostNotices());
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    int queued = 16384;
    limit >> queued;
    // A rename back and forth is two notices each way, and cheap.
    write(dir_ / "shaders" / "a.frag", "a");
    const std::string a = (dir_ / "shaders" / "a.frag").string(), b = (dir_ / "shaders" / "b.frag").string();
    for (int i = 0; i <= queued / 4 + 1; ++i) {
        std::rename(a.c_str(), b.c_str());
        std::rename(b.c_str(), a.c_str());
    }
    watch_->changes();
    EXPECT_TRUE(watch_->lostNotices());
    EXPECT_FALSE(watch_->lostNotices()) << "told once";
}

}  // namespace
