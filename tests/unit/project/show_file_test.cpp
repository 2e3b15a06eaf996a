// A file given as a show: what is said when it is none, or cannot be read,
// in one line that starts with the file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project/embedded_project.h"
#include "project/show_file.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(ShowFile, SaysWhyAFileIsNoShow)
{
    const fs::path dir = freshTestDir("show-file");
    const std::span<const uint8_t> invitation = embeddedProjectBlob();
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    write("junk", "abc");
    write("zeros", std::string(5000, '\0'));
    write("picture.png", "\x89PNG\r\n\x1a\n and so on");
    write("cut.blob", std::string(reinterpret_cast<const char*>(invitation.data()), 100));
    write("show.blob", std::string(reinterpret_cast<const char*>(invitation.data()), invitation.size()));
    fs::create_directories(dir / "a-folder");
    const std::string notAShow =
        ": not a show file (neither .vxshow text, which begins with { or a comment, nor a compiled show)";
    struct Case {
        const char* name;
        std::string said;  // "" when it loads
        bool begins = false;  // the message begins so, and gives the system's reason in brackets
    } cases[] = {
        {"nothere.vxshow", ": cannot be opened (No such file or directory)"},
        // Linux opens a folder and fails the read; Windows fails the open.
        {"a-folder", ": cannot be ", true},
        {"junk", notAShow},
        {"zeros", notAShow},
        {"picture.png", notAShow},
        // A compiled show's beginning, cut short: the blob's own message.
        {"cut.blob", ": the project data is 100 bytes, too short for its header (4320 bytes)"},
        {"show.blob", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blob;
        std::string error;
        const std::string path = (dir / c.name).string();
        EXPECT_EQ(c.said.empty(), readShowFile(path, blob, &error)) << error;
        if (c.begins) {
            EXPECT_EQ(0u, error.rfind(path + c.said, 0)) << error;
            EXPECT_EQ(')', error.empty() ? ' ' : error.back()) << error;
        } else {
            EXPECT_EQ(c.said.empty() ? "" : path + c.said, error);
        }
    }
}

}  // namespace
