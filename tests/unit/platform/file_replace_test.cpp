// Replacing a file whole: a new file, an old one (its permissions kept, or
// those asked for), a name that links to the file (the link kept, its
// target written), a link planted at the partial name (removed, never
// written through), and what cannot be written (a loop of links, a folder
// that is not there or stands in the file's place), which leaves what
// stood there and no partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "platform/file_replace.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A fresh folder for one case; none when the case needs symbolic links and
// the system makes none (Windows without the right to).
std::optional<fs::path> folderFor(bool links)
{
    const fs::path dir = freshTestDir("file_replace");
    std::error_code ec;
    if (links)
        fs::create_symlink("nowhere", dir / "probe", ec);
    fs::remove(dir / "probe");
    return ec ? std::nullopt : std::optional<fs::path>(dir);
}

void expectNoPartialFile(const fs::path& dir)
{
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(std::string::npos, entry.path().string().find(".partial")) << entry.path();
}

// What the system keeps of `perms` (Windows keeps only whether a file may
// be written).
fs::perms asKept(const fs::path& dir, fs::perms perms)
{
    write(dir / "probe", "");
    fs::permissions(dir / "probe", perms);
    const fs::perms kept = fs::status(dir / "probe").permissions() & fs::perms::all;
    fs::permissions(dir / "probe", fs::perms::owner_all);
    fs::remove(dir / "probe");
    return kept;
}

constexpr fs::perms kOwnerReadWriteGroupRead = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

TEST(FileReplace, WritesTheFileOrTheFileItsLinksEndAt)
{
    const struct {
        const char* what;
        bool links;                                   // needs symbolic links
        std::function<void(const fs::path&)> before;  // what stands in the folder
        std::optional<fs::perms> asked;
        const char* written;                          // the file that gets the bytes
        std::optional<fs::perms> perms;               // its permissions afterwards
        const char* link;                             // a name that must still be a link
    } cases[] = {
        {"a new file", false, [](const fs::path&) {}, {}, "keys", {}, nullptr},
        {"an old file keeps its permissions", false,
         [](const fs::path& d) {
             write(d / "keys", "old");
             fs::permissions(d / "keys", kOwnerReadWriteGroupRead);
         },
         {}, "keys", kOwnerReadWriteGroupRead, nullptr},
        {"permissions asked for", false,
         [](const fs::path& d) {
             write(d / "keys", "old");
             fs::permissions(d / "keys", kOwnerReadWriteGroupRead);
         },
         kExecutable, "keys", kExecutable, nullptr},
        {"a link to the file", true,
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             write(d / "real" / "keys", "old");
             fs::create_symlink(fs::path("real") / "keys", d / "keys");
         },
         {}, "real/keys", {}, "keys"},
        {"a chain of links, one absolute", true,
         [](const fs::path& d) {
             write(d / "end", "old");
             fs::create_symlink(d / "end", d / "middle");
             fs::create_symlink("middle", d / "keys");
         },
         {}, "end", {}, "middle"},
        {"a link to a file not there yet", true, [](const fs::path& d) { fs::create_symlink("later", d / "keys"); },
         {}, "later", {}, "keys"},
        {"a link planted at the partial name", true,
         [](const fs::path& d) {
             write(d / "victim", "kept");
             fs::create_symlink(d / "victim", d / "keys.partial");
         },
         {}, "keys", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<fs::path> folder = folderFor(c.links);
        if (!folder)
            continue;
        const fs::path& dir = *folder;
        c.before(dir);
        std::string error;
        ASSERT_TRUE(replaceFile(dir / "keys", "new bytes", &error, c.asked)) << error;
        EXPECT_EQ("new bytes", textOf(dir / c.written));
        if (c.perms) {
            EXPECT_EQ(asKept(dir, *c.perms), fs::status(dir / c.written).permissions() & fs::perms::all);
        }
        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(dir / c.link));
        }
        expectNoPartialFile(dir);
        if (fs::exists(dir / "victim")) {
            EXPECT_EQ("kept", textOf(dir / "victim"));
        }
    }
}

TEST(FileReplace, WhatCannotBeWrittenIsSaidAndLeavesWhatStoodThere)
{
    const struct {
        const char* what;
        bool links;
        std::function<void(const fs::path&)> before;
        const char* name;
        const char* message;
        const char* stays;  // still there afterwards
    } cases[] = {
        {"a loop of links", true,
         [](const fs::path& d) {
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
         },
         "a", "links in a row", "b"},
        {"a folder that is not there", false, [](const fs::path&) {}, "missing/keys", "cannot be written", nullptr},
        {"a folder in the file's place", false, [](const fs::path& d) { fs::create_directories(d / "keys" / "x"); },
         "keys", "cannot be replaced", "keys/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<fs::path> folder = folderFor(c.links);
        if (!folder)
            continue;
        const fs::path& dir = *folder;
        c.before(dir);
        std::string error;
        EXPECT_FALSE(replaceFile(dir / c.name, "new bytes", &error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_EQ(0u, error.find((dir / c.name).string())) << error;
        if (c.stays) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(dir / c.stays))) << c.stays;
        }
        expectNoPartialFile(dir);
    }
}

}  // namespace
