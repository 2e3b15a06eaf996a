// A show's "title": read from the .vxshow, carried in the blob's title
// section after the streams (and before a sync section), read back and
// written out again; what the reader and the loader refuse as a title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "project/blob_description.h"
#include "project/blob_layout.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/show_compile.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "project/show_text.h"
#include "project/sync_section.h"
#include "project/title_section.h"
#include "sync/rocket_file.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Puts a title field into the text of the invitation or of a sample show, compiles it and checks
// the resulting bytes; invitationText, withField and compiledText form the chain most tests start
// from. A title section is eight tag bytes, a four-byte little-endian count and the title itself,
// so a blob grows by 12 plus the title's length. The fixed offsets from 6400 on hold because the
// invitation's streams end there. One test skips the chain and hands bare strings to titleProblem.
// The tests share no state, since each builds its own text and blob.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of a show with `field` (e.g. "\"title\": \"X\",") added after its version.
std::string withField(std::string text, const std::string& field)
{
    // The search is for this exact spelling, one space included. The new field lands between the
    // version and whatever follows it, so `field` has to bring its own trailing comma or the JSON
    // no longer parses.
    const std::string version = "\"version\": 1,";
    const size_t at = text.find(version);
    EXPECT_NE(std::string::npos, at);
    return text.insert(at + version.size(), "\n  " + field);
}

std::string invitationText()
{
    const fs::path path = fixtures::freshTestDir("title-invitation") / "invitation.vxshow";
    std::string error;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(exportShowFile(embeddedProjectBlob(), path.string(), &error)) << error;
    return readFile(path);
}

// The compiler's own result is dropped here: callers take an empty blob as the refusal and find
// its reason in `error`.
std::vector<uint8_t> compiledText(const std::string& text, std::string* error)
{
    std::vector<uint8_t> blob;
    compileShowText(text, "titled.vxshow", blob, error);
    return blob;
}

TEST(ShowTitle, TheTitleFollowsTheStreamsAndComesBack)
{
    // The é takes two bytes, so this title is 13 bytes long, its section 25 and the whole blob
    // 6425. A count of characters instead of bytes would come out one short.
    const std::string title = "Gravity W\xc3\xa9ll";
    const std::string text = withField(invitationText(), "\"title\": \"" + title + "\",");
    std::string error;
    const std::vector<uint8_t> blob = compiledText(text, &error);
    ASSERT_FALSE(blob.empty()) << error;

    // The invitation's bytes, then the section: nothing else moves.
    const std::span<const uint8_t> invitation = embeddedProjectBlob();
    EXPECT_EQ("", projectTitle(invitation));
    // Fatal on purpose: the comparison and the reads at fixed offsets below do no bounds checks,
    // so the size has to be settled first.
    ASSERT_EQ(invitation.size() + 12 + title.size(), blob.size());
    EXPECT_TRUE(std::equal(invitation.begin(), invitation.end(), blob.begin()));
    EXPECT_EQ("VXTITLE1", std::string(blob.begin() + 6400, blob.begin() + 6408));
    EXPECT_EQ(title, projectTitle(blob));
    EXPECT_TRUE(checkProjectBlob(blob, &error)) << error;

    // Back to text and again to the same bytes.
    ProjectDesc described;
    ASSERT_TRUE(describeProjectBlob(blob, described, &error)) << error;
    EXPECT_EQ(title, described.title);
    const std::string written = writeShowText(described);
    EXPECT_NE(std::string::npos, written.find("\"title\": \"" + title + "\"")) << written.substr(0, 200);
    EXPECT_EQ(blob, compiledText(written, &error)) << error;
}

TEST(ShowTitle, AShowWithSyncTracksKeepsItsKeysBehindTheTitle)
{
    const fs::path dir = fixtures::freshDir("title-sync");
    const fs::path sync = fs::path(VX_SOURCE_DIR) / "tests" / "sync";
    fs::copy_file(sync / "clear_keys.rocket", dir / "clear_keys.rocket");
    const std::string plain = readFile(sync / "clear_show.vxshow");
    // Each stream is a temporary, destroyed at the end of its statement. That flushes and closes
    // the file before readShowFile opens it.
    std::ofstream(dir / "plain.vxshow", std::ios::binary) << plain;
    std::ofstream(dir / "titled.vxshow", std::ios::binary) << withField(plain, "\"title\": \"Clear\",");
    std::vector<uint8_t> untitled, titled;
    std::string error;
    ASSERT_TRUE(readShowFile((dir / "plain.vxshow").string(), untitled, &error)) << error;
    ASSERT_TRUE(readShowFile((dir / "titled.vxshow").string(), titled, &error)) << error;

    BlobLayout layout;
    ASSERT_TRUE(readBlobLayout(titled, layout, &error)) << error;
    // Streams, "VXTITLE1" 5 "Clear", then the same sync section.
    ASSERT_EQ(untitled.size() + 12 + 5, titled.size());
    // byteEnd is where the streams end. Up to there both blobs agree; what follows in the untitled
    // one must turn up 17 bytes later in the titled one, 12 for tag and count and 5 for "Clear".
    EXPECT_TRUE(std::equal(untitled.begin(), untitled.begin() + std::ptrdiff_t(layout.byteEnd), titled.begin()));
    EXPECT_TRUE(std::equal(untitled.begin() + std::ptrdiff_t(layout.byteEnd), untitled.end(),
                           titled.begin() + std::ptrdiff_t(layout.byteEnd) + 17));
    EXPECT_TRUE(hasSyncSection(titled));
    EXPECT_TRUE(checkProjectBlob(titled, &error)) << error;
    ProjectDesc a, b;
    ASSERT_TRUE(describeProjectBlob(untitled, a, &error)) << error;
    ASSERT_TRUE(describeProjectBlob(titled, b, &error)) << error;
    // Both must be present before they are dereferenced below. The keys are then compared through
    // their written text.
    ASSERT_TRUE(a.sync && b.sync);
    EXPECT_EQ("Clear", b.title);
    EXPECT_EQ(writeRocketText(a.sync->keys), writeRocketText(b.sync->keys));
}

TEST(ShowTitle, WhatATitleMayBe)
{
    // Positions in the messages count bytes from 0 and name the first byte of the offending
    // sequence: "next line " is ten bytes, so the C1 control after it is at byte 10. The two
    // overlong cases both spell "/", ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000,
    // one past the last code point.
    const struct {
        std::string title;
        const char* problem;  // "" when good
    } cases[] = {
        {"Gravity Well", ""},
        {"\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x80", ""},  // CJK and an emoji
        {std::string(kMaxTitleBytes, 'a'), ""},
        {"", "must be 1 to 200 bytes long, got 0"},
        {std::string(kMaxTitleBytes + 1, 'a'), "got 201"},
        {"tab\there", "control character (byte 3)"},
        {"line\nbreak", "control character"},
        {"del\x7f", "control character"},
        {"next line \xc2\x85", "control character (byte 10)"},
        {"cut \xc3", "not UTF-8 (byte 4)"},
        {"overlong \xc0\xaf", "not UTF-8"},
        {"overlong \xe0\x80\xaf", "not UTF-8"},
        {"surrogate \xed\xa0\x80", "not UTF-8"},
        {"past U+10FFFF \xf4\x90\x80\x80", "not UTF-8"},
        {"stray \x80", "not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string problem = titleProblem(c.title);
        // An empty answer means the title is good. A bad one is matched by a part of its message,
        // so the table holds just the words that tell the cases apart.
        if (*c.problem == '\0')
            EXPECT_EQ("", problem);
        else
            EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
    }
}

TEST(ShowTitle, TheReaderRefusesABadTitleWithOneLine)
{
    const std::string text = invitationText();
    // The doubled backslash leaves a JSON escape in the file text, so the control character exists
    // only once the string is decoded. Byte 1 therefore counts in the decoded title, not in the
    // file.
    const struct {
        std::string field;
        const char* message;
    } cases[] = {
        {"\"title\": 7,", "titled.vxshow: \"title\": must be a string, got 7"},
        {"\"title\": \"\",", "titled.vxshow: \"title\": must be 1 to 200 bytes long"},
        {"\"title\": \"a\\u0007b\",", "titled.vxshow: \"title\": holds a control character (byte 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string error;
        EXPECT_TRUE(compiledText(withField(text, c.field), &error).empty());
        // Found at 0 means the message starts with the file's name and the field.
        EXPECT_EQ(0u, error.find(c.message)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    }
}

TEST(ShowTitle, TheLoaderRefusesADamagedTitleSection)
{
    std::string error;
    const std::vector<uint8_t> good = compiledText(withField(invitationText(), "\"title\": \"Good\","), &error);
    ASSERT_EQ(6400u + 12 + 4, good.size()) << error;
    const auto setCount = [](std::vector<uint8_t>& b, uint32_t n) {
        for (int i = 0; i < 4; ++i)
            b[6408 + size_t(i)] = uint8_t(n >> (8 * i));
    };
    // Offsets in the 6416-byte blob: tag at 6400, count at 6408, text at 6412. Hence a cut at 6410
    // leaves two of the count's four bytes, and a write to 6413 hits the title's byte 1.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        const char* message;
    } cases[] = {
        {"a count past the end", [&](auto& b) { setCount(b, 5); }, "says it holds 5 bytes, but 4 follow"},
        {"cut inside the count", [](auto& b) { b.resize(6410); }, "ends inside its byte count"},
        {"an empty title", [&](auto& b) {
             // Count and text go together. With the count alone at 0, four bytes would be left
             // over and the section would be wrong in a second way.
             setCount(b, 0);
             b.resize(6412);
         },
         "must be 1 to 200 bytes"},
        {"a byte that is no UTF-8", [](auto& b) { b[6413] = 0xff; }, "is not UTF-8 (byte 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> blob = good;
        c.change(blob);
        EXPECT_FALSE(checkProjectBlob(blob, &error));
        EXPECT_NE(std::string::npos, error.find("the title section")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        // projectTitle has no error to report through, so a damaged section reads like a show
        // without a title.
        EXPECT_EQ("", projectTitle(blob));
    }
}

}  // namespace
