// The words of a show file: UTF-8 in the file, the font's Latin-1 bytes in
// the show and back; rows given as pages at their places, which a page's
// length never moves; and the check that each page rests inside its target.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "project/blob_description.h"
#include "project/blob_writer.h"
#include "project/embedded_project.h"
#include "project/font_metrics.h"
#include "project/page_rests.h"
#include "project/show_compile.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "project/show_text.h"
#include "project/text_layout.h"
#include "project/text_pages.h"
#include "unit/audio/ogg_fixtures.h"
#include "unit/project/unit_metrics.h"
#include "test_paths.h"

namespace {

std::string invitationFile()
{
    std::ifstream in(VX_SOURCE_DIR "/project/invitation.vxshow", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// One text node and what it needs, its words in `words` (a JSON value for
// "text" or "pages", with the field's name).
std::string textShow(const std::string& words)
{
    return R"({"format": "vantorix-show", "version": 1, "endTime": 99999, "root": -1, "nodes": [
      {"name": "target", "kind": "TargetNode",
       "inputs": [{"type": "int", "value": 64}, {"type": "int", "value": 36}, {"type": "int", "value": 1},
                  {"type": "int", "value": 0}],
       "outputs": ["framebuffer", "int", "int"]},
      {"name": "row", "kind": "TextNode",
       "inputs": [{"type": "float", "value": -0.9}, {"type": "float", "value": 0}, {"type": "float", "value": 0.2},
                  {"type": "float", "value": 1}, {"type": "float", "value": 1}, {"type": "float", "value": 1},
                  {"type": "float", "value": 0},
                  {"type": "framebuffer", "from": "target", "output": 0},
                  {"type": "int", "from": "target", "output": 1}, {"type": "int", "from": "target", "output": 2}],
       "outputs": [{"type": "framebuffer", "passThrough": 7}, {"type": "int", "passThrough": 8},
                   {"type": "int", "passThrough": 9}],
       )" + words + R"(}]}
)";
}

// The string the show's text node 1 holds, or the reader's message.
std::string rowOf(const std::string& show, std::string* error)
{
    ProjectDesc project;
    if (!readShowText(show, project, error))
        return {};
    return project.nodes[1].text;
}

TEST(ShowWords, UTF8InTheFileIsTheFontsLatin1)
{
    struct Case {
        const char* what;
        std::string words;     // the JSON string, quotes included
        std::string bytes;     // what the show holds, or
        std::string refusal;   // the end of the message
    };
    const std::string cannot = ", which the show's font cannot draw (it draws the printable Latin-1 characters, "
                               "U+0020 to U+007E and U+00A0 to U+00FE)";
    const Case cases[] = {
        {"plain ASCII", "\"CAFE\"", "CAFE", ""},
        {"a two-byte letter", "\"CAFÉ\"", "CAF\xC9", ""},
        {"the same as an escape", "\"CAF\\u00c9\"", "CAF\xC9", ""},
        {"the top of the font", "\"\xC3\xBE \xC2\xA0 \xC2\xBF\"", "\xFE \xA0 \xBF", ""},
        {"a new line", "\"A\\nB\"", "A\nB", ""},
        {"past Latin-1", "\"5 \xE2\x82\xAC\"", "", "\"text\" holds \"\xE2\x82\xAC\" (U+20AC)" + cannot},
        {"past the BMP", "\"\xF0\x9F\x98\x80\"", "", "\"text\" holds \"\xF0\x9F\x98\x80\" (U+1F600)" + cannot},
        {"the one Latin-1 letter without a list", "\"\xC3\xBF\"", "", "\"text\" holds \"\xC3\xBF\" (U+00FF)" + cannot},
        {"a control", "\"A\\u0001\"", "", "\"text\" holds U+0001" + cannot},
        {"a tab", "\"A\\tB\"", "", "\"text\" holds U+0009" + cannot},
        {"NUL, which would end the string", "\"A\\u0000B\"", "", "\"text\" holds U+0000" + cannot},
        {"a C1 control", "\"\xC2\x85\"", "", "\"text\" holds U+0085" + cannot},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string row = rowOf(textShow("\"text\": " + c.words), &error);
        if (c.refusal.empty()) {
            EXPECT_EQ(c.bytes, row) << c.what << ": " << error;
            continue;
        }
        EXPECT_EQ("node 1 (TextNode): " + c.refusal, error) << c.what;
    }
}

TEST(ShowWords, Latin1BytesExportAsUTF8AndComeBackExactly)
{
    ProjectDesc project;
    std::string error;
    ASSERT_TRUE(readShowText(textShow(R"("text": "x")"), project, &error)) << error;
    // Every byte the font draws, and a new line.
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (showFontDraws(static_cast<unsigned char>(c)))
            all += static_cast<char>(c);
    all += "\nend";
    project.nodes[1].text = all;
    const std::string text = writeShowText(project);
    EXPECT_NE(std::string::npos, text.find("\xC3\xA9")) << "é is written as UTF-8";
    EXPECT_EQ(std::string::npos, text.find("\xEF\xBF\xBD")) << "nothing is replaced by U+FFFD";
    ProjectDesc back;
    ASSERT_TRUE(readShowText(text, back, &error)) << error;
    EXPECT_EQ(all, back.nodes[1].text);
}

TEST(ShowWords, PagesLieAtTheirPlacesWhateverTheWordsBeforeThem)
{
    const auto m = unitMetrics();
    std::string row;
    std::string error;
    ASSERT_TRUE(layOutPages({{0, "ab"}, {10, "cd"}, {20, "e f"}}, m, row, &error)) << error;
    EXPECT_EQ("ab        cd        e f", row);
    ASSERT_TRUE(layOutPages({{0, "abcdef"}, {10, "c"}, {20, "e f"}}, m, row, &error)) << error;
    EXPECT_EQ("abcdef    c         e f", row) << "a longer first page leaves the others where they were";
    // Half a space rounds to the nearest whole one.
    ASSERT_TRUE(layOutPages({{1.4f, "a"}, {5.6f, "b"}}, m, row, &error)) << error;
    EXPECT_EQ(" a    b", row);

    struct Refusal {
        std::vector<TextPage> pages;
        const char* message;
    };
    const Refusal refusals[] = {
        {{{0, "abcdefgh"}, {10, "x"}}, "page 2: \"at\" 10.00 lies too close after page 1, which ends at 8.00: it needs "
                                       "3 spaces' room, so \"at\" 10.50 or more (or fewer words on page 1)"},
        {{{0, "a"}, {5, ""}}, "page 2: has no words (leave an empty page out)"},
        {{{0, " a"}}, "page 1: starts or ends with a space (its place says where it starts)"},
        {{{0, "a   b"}}, "page 1: holds three spaces in a row, which part pages"},
        {{{0, "a\nb"}}, "page 1: holds a new line (a row's pages are one line; another row is another TextNode)"},
        {{{-3, "a"}}, "page 1: \"at\" -3.00 lies before the row's start"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(layOutPages(r.pages, m, row, &error)) << r.message;
        EXPECT_EQ(r.message, error);
    }
}

TEST(ShowWords, ARowSplitsIntoThePagesItWasLaidOutFrom)
{
    const auto m = unitMetrics();
    const auto pages = pagesOfRow(" ab  c     de      f", m);
    ASSERT_TRUE(pages);
    ASSERT_EQ(3u, pages->size());
    EXPECT_EQ(1.0f, (*pages)[0].at);
    EXPECT_EQ("ab  c", (*pages)[0].text);
    EXPECT_EQ(11.0f, (*pages)[1].at);
    EXPECT_EQ(19.0f, (*pages)[2].at);
    // One page, trailing spaces and new lines stay text.
    for (const char* plain : {"just one page", "a     b   ", "a     b\nc"})
        EXPECT_FALSE(pagesOfRow(plain, m)) << plain;
}

TEST(ShowWords, PagesInTheFile)
{
    std::string error;
    EXPECT_EQ(rowOf(textShow(R"("pages": [{"at": 0, "text": "HI"}, {"at": 20, "text": "YOU"}])"), &error),
              rowOf(textShow(R"("pages": ["HI", "YOU"])"), &error))
        << "bare words go one page step (20) after the page before: " << error;
    const std::string stepped = rowOf(textShow(R"("pages": ["HI", "YOU"], "pageStep": 10)"), &error);
    EXPECT_LT(stepped.size(), rowOf(textShow(R"("pages": ["HI", "YOU"])"), &error).size()) << error;
    EXPECT_EQ("CAF\xC9", rowOf(textShow(R"("pages": ["CAFÉ"])"), &error)) << error;

    const struct {
        std::string words;
        std::string message;
    } bad[] = {
        {R"("text": "A", "pages": ["B"])", "node 1 (TextNode): has \"text\" and \"pages\": one or the other"},
        {R"("pageStep": 3, "text": "A")", "node 1 (TextNode): has \"pageStep\" without \"pages\""},
        {R"("pages": ["A", {"text": "B"}])", "node 1 (TextNode) page 2: needs \"at\""},
        {R"("pages": ["A", {"at": 5, "text": "B", "size": 2}])", "node 1 (TextNode) page 2: unknown field \"size\""},
        {R"("pages": ["A", 7])", "node 1 (TextNode) page 2: must be a page's words or {\"at\": PLACE, \"text\": "
                                 "WORDS}, got 7"},
        {R"("pages": ["A", "B\u20ac"])", "node 1 (TextNode) page 2: the page holds \"\xE2\x82\xAC\" (U+20AC), which "
                                         "the show's font cannot draw (it draws the printable Latin-1 characters, "
                                         "U+0020 to U+007E and U+00A0 to U+00FE)"},
        {R"("pages": [{"at": 0, "text": "THIS PAGE IS FAR TOO LONG"}, {"at": 5, "text": "B"}])",
         "node 1 (TextNode) page 2: \"at\" 5.00 lies too close after page 1"},
    };
    for (const auto& b : bad) {
        rowOf(textShow(b.words), &error);
        EXPECT_EQ(0u, error.find(b.message)) << b.words << "\n" << error;
    }
    ProjectDesc project;
    EXPECT_FALSE(readShowText(replaced(textShow(R"("text": "A")"), R"("kind": "TargetNode",)",
                                       R"("kind": "TargetNode", "pages": ["A"],)"),
                              project, &error));
    EXPECT_EQ("node 0 (TargetNode): has \"pages\", which only a TextNode has", error);
}

// The invitation's rows are pages in its file, and compile to the bytes the
// player embeds (the source test holds them to the generator's own
// description). Longer words on a page leave every other page where it was.
TEST(ShowWords, ALongerPageMovesNoOtherPage)
{
    const std::string file = invitationFile();
    std::vector<uint8_t> blob, longer;
    std::string error;
    ASSERT_TRUE(compileShowText(file, "invitation.vxshow", blob, &error)) << error;
    const auto embedded = embeddedProjectBlob();
    EXPECT_EQ(std::vector<uint8_t>(embedded.begin(), embedded.end()), blob);

    ASSERT_TRUE(compileShowText(replaced(file, R"("DEAR CODERS,")", R"("DEAR CODERS AND ALL,")"),
                                "invitation.vxshow", longer, &error))
        << error;
    ProjectDesc before, after;
    ASSERT_TRUE(describeProjectBlob(blob, before, &error)) << error;
    ASSERT_TRUE(describeProjectBlob(longer, after, &error)) << error;
    const auto m = showFontMetrics();
    const auto start = [&](const std::string& row, int page) {
        float pen = 0;
        const TextSegment s = textSegments(row)[static_cast<size_t>(page)];
        for (int c = 0; c < s.column; ++c)
            pen += m[static_cast<unsigned char>(row[static_cast<size_t>(c)])].gmfCellIncX;
        return pen;
    };
    const std::string& was = before.nodes[10].text;
    const std::string& is = after.nodes[10].text;
    ASSERT_EQ(0u, is.find("DEAR CODERS AND ALL,"));
    const float halfSpace = m[' '].gmfCellIncX / 2;
    for (int page = 1; page < 6; ++page)
        EXPECT_NEAR(start(was, page), start(is, page), halfSpace) << "page " << page + 1;
}

TEST(ShowWords, EachPageMustRestInsideItsTarget)
{
    EXPECT_EQ("", pageRestProblem(embeddedProjectBlob()));
    const std::string file = invitationFile();
    const struct {
        const char* what;
        std::string from, to;
        std::string problem;
    } cases[] = {
        {"the event's name runs past the right edge", R"("PIXELMOOT")", R"("PIXELMOOT AND FRIENDS")",
         "node 10 (TextNode) page 3 at "},
        {"the next page pulled into view", R"({"at": 91.32, "text": "all are welcome"})",
         R"({"at": 77, "text": "all are welcome"})", "node 10 (TextNode) page "},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> blob;
        std::string error;
        ASSERT_TRUE(compileShowText(replaced(file, c.from, c.to), "show.vxshow", blob, &error)) << c.what << error;
        const std::string problem = pageRestProblem(blob);
        EXPECT_EQ(0u, problem.find(c.problem)) << c.what << ": " << problem;
        EXPECT_EQ(std::string::npos, problem.find('\n')) << problem;
    }
}

// A show file whose page does not rest inside is refused at load, with the
// file's name.
TEST(ShowWords, AFileWhosePageLeavesTheTargetIsRefused)
{
    const std::string path = (fixtures::freshTestDir("show-words") / "wide.vxshow").string();
    std::ofstream(path, std::ios::trunc) << replaced(invitationFile(), R"("PIXELMOOT")", R"("PIXELMOOT AND FRIENDS")");
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_FALSE(readShowFile(path, blob, &error));
    EXPECT_EQ(0u, error.find(path + ": node 10 (TextNode) page 3 at ")) << error;
    EXPECT_NE(std::string::npos, error.find("past the text target's right edge")) << error;
}

}  // namespace
