// A show's "bookmarks": read in order, once each, written back by the
// writer, left out of the compiled show (they change no frame), and refused
// where they cannot be a show's bookmarks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/embedded_project.h"
#include "project/show_compile.h"
#include "project/show_text.h"

namespace {

// The invitation's own text with `field` after its version.
std::string withField(const std::string& field)
{
    // A copy, because the embedded text is only viewed and the insert below changes it.
    std::string text(embeddedProjectSource());
    const std::string version = "\"version\": 1,";
    const size_t at = text.find(version);
    EXPECT_NE(std::string::npos, at);
    // `field` goes in right behind the version's comma and must end in a comma itself, since the
    // show's next field follows it.
    return text.insert(at + version.size(), "\n  " + field);
}

TEST(ShowBookmarks, ReadInOrderWrittenBackAndNotCompiled)
{
    ProjectDesc project;
    std::string error;
    // The list is out of order and holds 4.5 twice; reading sorts it and drops the repeat, so four
    // entries become three. The values are exact as floats, which lets the test compare them for
    // equality.
    ASSERT_TRUE(readShowText(withField("\"bookmarks\": [44, 4.5, 72.25, 4.5],"), project, &error)) << error;
    EXPECT_EQ(project.bookmarks, (std::vector<float>{4.5f, 44.0f, 72.25f}));

    const std::string written = writeShowText(project);
    EXPECT_NE(std::string::npos, written.find("\"bookmarks\": [4.5, 44, 72.25],")) << written.substr(0, 400);
    ProjectDesc again;
    ASSERT_TRUE(readShowText(written, again, &error)) << error;
    EXPECT_EQ(again.bookmarks, project.bookmarks);

    std::vector<uint8_t> plain, marked;
    ASSERT_TRUE(compileShowText(std::string(embeddedProjectSource()), "plain.vxshow", plain, &error)) << error;
    ASSERT_TRUE(compileShowText(withField("\"bookmarks\": [1, 2],"), "marked.vxshow", marked, &error)) << error;
    EXPECT_EQ(plain, marked) << "bookmarks changed the compiled show";

    // None: no section written.
    ProjectDesc none;
    ASSERT_TRUE(readShowText(std::string(embeddedProjectSource()), none, &error)) << error;
    EXPECT_EQ(std::string::npos, writeShowText(none).find("bookmarks"));
}

TEST(ShowBookmarks, RefusedWhereTheyCannotBe)
{
    std::string many = "\"bookmarks\": [";
    // With <= the loop writes the numbers 0 to kMaxBookmarks, one entry more than the limit. They
    // all differ, so dropping repeats cannot bring the list back under it.
    for (size_t i = 0; i <= kMaxBookmarks; ++i)
        many += (i ? ", " : "") + std::to_string(i);
    many += "],";
    // Each message is a piece to look for in the error, and the number after "bookmarks" is the
    // place in the list, from 0: "x" stands at 1. The word 0x7f800000 is infinity, which reads as
    // a number and is then refused as a time.
    const struct {
        const char* field;
        const char* message;
    } cases[] = {
        {"\"bookmarks\": 4,", "\"bookmarks\": \"bookmarks\" must be a list, got 4"},
        {"\"bookmarks\": [1, \"x\"],", "\"bookmarks\" 1: a bookmark"},
        {"\"bookmarks\": [-1],", "\"bookmarks\" 0: must be a show time in seconds, 0 or more, got -1"},
        {"\"bookmarks\": [\"0x7f800000\"],", "\"bookmarks\" 0: must be a show time in seconds"},
        {"\"sync\": {\"bpm\": 120, \"rowsPerBeat\": 4, \"file\": \"k.rocket\"}, \"bookmarks\": [1],",
         "keeps its bookmarks in its .rocket file"},
    };
    for (const auto& c : cases) {
        ProjectDesc project;
        std::string error;
        EXPECT_FALSE(readShowText(withField(c.field), project, &error)) << c.field;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.field << ": " << error;
    }
    ProjectDesc project;
    std::string error;
    EXPECT_FALSE(readShowText(withField(many), project, &error));
    EXPECT_NE(std::string::npos, error.find("more than 1000")) << error;
}

}  // namespace
