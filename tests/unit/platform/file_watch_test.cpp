// FileWatch: the saves an editor makes (in place, or a temporary file renamed
// over the old one) are one change of the watched file; other files of its
// folder are not; a watched folder reports each file that changed in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace fs = std::filesystem;

namespace {

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(testing::TempDir()) / "file_watch_test";
        fs::remove_all(dir_);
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

TEST_F(FileWatchTest, AFolderThatIsNotThereIsNamed)
{
    std::string error;
    EXPECT_FALSE(watch_->addFolder((dir_ / "missing").string(), &error));
    EXPECT_NE(std::string::npos, error.find("missing: cannot be watched")) << error;
}

}  // namespace
