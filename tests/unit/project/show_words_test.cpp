// The words of a show file: UTF-8 in the file, the font's Latin-1 bytes in
// the show and back; rows given as pages at their places, which a page's
// length never moves; and the check that each page rests inside its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "project/blob_description.h"
#include "project/blob_writer.h"
#include "project/embedded_project.h"
#include "project/font_metrics.h"
#include "project/loader.h"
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

// Feeds small JSON shows, and edited copies of the invitation file, through the reader, the
// compiler and the describer, and compares rows, places, bytes and messages at each stage.
// textShow builds a two-node show around the words under test and rowOf reads back the row they
// become; replaced edits one spot of a larger text. Layout is tested directly with unit metrics,
// where a column is one unit wide, and with the show font's metrics where real places matter. A
// row carries explicit places only when its spaces cannot put the pages exactly there, which
// several tests depend on.
std::string invitationFile()
{
    std::ifstream in(VX_SOURCE_DIR "/project/invitation.vxshow", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    // Just the first match is replaced, so `from` has to be unique or come first in the text. When
    // it is missing, the test fails but goes on with the text unchanged.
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
    // The words go in last, right before the closing braces, so they carry no trailing comma. The
    // target is node 0 and the row node 1, the index used by rowOf and the expected messages.
    // Inputs 0 to 6 of the row are floats, and 7 to 9 take the target's three outputs, which the
    // row passes on under the same numbers.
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
    // A refused show gives an empty row, so a caller that expects a refusal has to look at
    // `error`.
    ProjectDesc project;
    if (!readShowText(show, project, error))
        return {};
    return project.nodes[1].text;
}

TEST(ShowWords, UTF8InTheFileIsTheFontsLatin1)
{
    // A case sets either `bytes` or `refusal`; an empty refusal marks a show that must be read.
    struct Case {
        const char* what;
        std::string words;     // the JSON string, quotes included
        std::string bytes;     // what the show holds, or
        std::string refusal;   // the end of the message
    };
    const std::string cannot = ", which the show's font cannot draw (it draws the printable Latin-1 characters, "
                               "U+0020 to U+007E and U+00A0 to U+00FE)";
    // The two-byte letter É is C3 89 in UTF-8: 3 * 64 + 9 = 201, the single byte C9 in the row.
    // Characters that can be shown are quoted in the message, while controls are named by code
    // point alone.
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
    // The counter is an int because an unsigned char would wrap at 255 and the loop would not end.
    // It starts at 1, leaving out NUL, which the reader refuses.
    for (int c = 1; c < 256; ++c)
        if (showFontDraws(static_cast<unsigned char>(c)))
            all += static_cast<char>(c);
    all += "\nend";
    // Set straight into the description, past the reader, so the writer is tested on raw Latin-1
    // bytes and not on something the reader has already converted.
    project.nodes[1].text = all;
    const std::string text = writeShowText(project);
    EXPECT_NE(std::string::npos, text.find("\xC3\xA9")) << "é is written as UTF-8";
    // EF BF BD is U+FFFD in UTF-8, the usual substitute for bytes that do not decode. Finding it
    // would mean letters were lost on the way out.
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
    // "ab" ends at column 2, so eight spaces bring "cd" to column 10. In the next call "abcdef"
    // ends at 6 and four spaces do: the gap shrinks by what the page grew.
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
    // Three spaces are what parts two pages, so a smaller gap would merge them when the row is
    // split again. After "abcdefgh", which ends at 8, a place of 10 gives two spaces; 10.5 leaves
    // a gap of 2.5, which rounds up to three, hence the limit in the first message.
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
    // One leading space puts the first page at 1. Its two inner spaces stay text, being fewer than
    // three; then five spaces bring "de" to column 11 and six more bring "f" to 19.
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
    // A step of 10 leaves less room between the words than the default 20, so fewer spaces fill it
    // and the row is shorter.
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
    // A texture constant where the text reads its x: refused with both types.
    std::vector<uint8_t> blob;
    EXPECT_FALSE(compileShowText(replaced(textShow(R"("text": "A")"), R"({"type": "float", "value": -0.9})",
                                          R"({"type": "texture", "value": 0})"),
                                 "show.vxshow", blob, &error));
    EXPECT_EQ("show.vxshow: node 1 (TextNode) input 0 is of type texture, but its kind reads float there", error);
    ProjectDesc project;
    // The field is slipped into node 0, the target, so the refusal is about the kind of node and
    // not about the words.
    EXPECT_FALSE(readShowText(replaced(textShow(R"("text": "A")"), R"("kind": "TargetNode",)",
                                       R"("kind": "TargetNode", "pages": ["A"],)"),
                              project, &error));
    EXPECT_EQ("node 0 (TargetNode): has \"pages\", which only a TextNode has", error);
}

// The invitation's rows are pages in its file, and compile to the bytes the
// player embeds (the source test holds them to the generator's own
// description): its pages stand exactly where its spaces put them, so it
// needs no places of its own. Longer words on a page leave every other page
// exactly where it was: the row takes its places along.
TEST(ShowWords, ALongerPageMovesNoOtherPage)
{
    const std::string file = invitationFile();
    std::vector<uint8_t> blob, longer;
    std::string error;
    ASSERT_TRUE(compileShowText(file, "invitation.vxshow", blob, &error)) << error;
    const auto embedded = embeddedProjectBlob();
    EXPECT_EQ(std::vector<uint8_t>(embedded.begin(), embedded.end()), blob);

    // The replaced words are page 1 of node 10, so that page grows and the five after it have to
    // keep their starts.
    ASSERT_TRUE(compileShowText(replaced(file, R"("DEAR CODERS,")", R"("DEAR CODERS AND ALL,")"),
                                "invitation.vxshow", longer, &error))
        << error;
    ProjectDesc before, after;
    ASSERT_TRUE(describeProjectBlob(blob, before, &error)) << error;
    ASSERT_TRUE(describeProjectBlob(longer, after, &error)) << error;
    const auto m = showFontMetrics();
    // Where page `page` of node 10 starts: its place, or where the spaces put it.
    const auto start = [&](const NodeDesc& row, int page) {
        if (!row.pagePlaces.empty())
            return std::bit_cast<float>(row.pagePlaces[static_cast<size_t>(page)]);
        float pen = 0;
        const TextSegment s = textSegments(row.text)[static_cast<size_t>(page)];
        for (int c = 0; c < s.column; ++c)
            pen += m[static_cast<unsigned char>(row.text[static_cast<size_t>(c)])].gmfCellIncX;
        return pen;
    };
    const NodeDesc& was = before.nodes[10];
    const NodeDesc& is = after.nodes[10];
    // Makes sure the old starts are measured from the spaces. With places on both sides the
    // comparison would not show that the new places agree with the old spaces.
    EXPECT_TRUE(was.pagePlaces.empty());
    ASSERT_EQ(0u, is.text.find("DEAR CODERS AND ALL,"));
    // Page 0 is left out, being the one that was changed. The floats are compared exactly, since a
    // place is meant to repeat the old position and not come near it.
    for (int page = 1; page < 6; ++page)
        EXPECT_EQ(start(was, page), start(is, page)) << "page " << page + 1;
    // The layout the page check measures with puts them there too.
    std::vector<float> places;
    // layoutRow takes its places as floats, while the description keeps them as 32-bit words.
    for (uint32_t word : is.pagePlaces)
        places.push_back(std::bit_cast<float>(word));
    const int second = textSegments(is.text)[1].column;
    const std::vector<GlyphSpan> spans = layoutRow(is.text, m, 0.0f, 1.0f, 1.0f, places);
    const auto first = std::find_if(spans.begin(), spans.end(), [&](const GlyphSpan& g) { return g.column == second; });
    ASSERT_NE(spans.end(), first);
    // A glyph's left edge is its pen position plus the offset of its outline inside the cell, so
    // that offset is added to the page's start before comparing.
    EXPECT_EQ(start(was, 1) + m[static_cast<unsigned char>(is.text[size_t(second)])].gmfptGlyphOrigin.x, first->left);
}

// A row whose page stands off its spaces carries its places through the
// blob and back, a sync section after them still reads, and the loader
// refuses a damaged section of places.
TEST(ShowWords, PlacesTravelWithTheRow)
{
    const std::string show = textShow(R"("pages": [{"at": 0, "text": "A"}, {"at": 5.5, "text": "B"}])");
    std::vector<uint8_t> blob, again;
    std::string error;
    ASSERT_TRUE(compileShowText(show, "placed.vxshow", blob, &error)) << error;
    ProjectDesc described;
    ASSERT_TRUE(describeProjectBlob(blob, described, &error)) << error;
    // The places are compared as bit patterns, so even a change in a float's last bit on the way
    // through the blob would fail.
    EXPECT_EQ((std::vector<uint32_t>{std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(5.5f)}),
              described.nodes[1].pagePlaces);
    const std::string text = writeShowText(described);
    EXPECT_NE(std::string::npos, text.find(R"({"at": 5.5, "text": "B"})")) << text;
    ASSERT_TRUE(compileShowText(text, "again.vxshow", again, &error)) << error;
    EXPECT_EQ(blob, again);

    // A page on the place its spaces give it needs none.
    std::vector<float> spaced;
    std::string row;
    // The last argument receives the places the row's spaces really give.
    ASSERT_TRUE(layOutPages({{0.0f, "A"}, {5.5f, "B"}}, showFontMetrics(), row, &error, &spaced));
    // Guards the test's premise: if 5.5 could be reached with whole spaces, the show above would
    // need no places and the section checked here would not exist.
    ASSERT_NE(5.5f, spaced[1]);
    // to_chars without a precision writes the shortest text that reads back as the same float, so
    // the file asks for exactly the place the spaces give. It adds no terminator, so one byte is
    // kept back for it.
    char onSpaces[32];
    *std::to_chars(onSpaces, onSpaces + sizeof onSpaces - 1, spaced[1]).ptr = '\0';
    ProjectDesc back;
    ASSERT_TRUE(readShowText(textShow(std::string(R"("pages": [{"at": 0, "text": "A"}, {"at": )") + onSpaces +
                                      R"(, "text": "B"}])"),
                             back, &error))
        << error;
    EXPECT_EQ(row, back.nodes[1].text);
    EXPECT_TRUE(back.nodes[1].pagePlaces.empty()) << onSpaces;

    // With a sync section after the places.
    std::string synced = show;
    // The 10 is the length of `"nodes": [`, which the new text repeats at its end, so the sync
    // field comes in front of the node list.
    synced.replace(synced.find(R"("nodes": [)"), 10,
                   R"("sync": {"bpm": 120, "rowsPerBeat": 4, "file": "keys.rocket"}, "nodes": [)");
    std::vector<uint8_t> syncBlob;
    // The keys are handed to the compiler as an empty set; the test writes no keys.rocket.
    const RocketFile noKeys;
    ASSERT_TRUE(compileShowText(synced, "synced.vxshow", syncBlob, &error, nullptr, &noKeys)) << error;
    ProjectDesc syncDescribed;
    ASSERT_TRUE(describeProjectBlob(syncBlob, syncDescribed, &error)) << error;
    EXPECT_TRUE(syncDescribed.sync);
    EXPECT_EQ(described.nodes[1].pagePlaces, syncDescribed.nodes[1].pagePlaces);

    // The section starts at 6400 with eight bytes and a byte count at 6408; its rows begin at
    // 6412. There lie the row count, then for the one row its node, its page count, two places and
    // the row's end, four bytes each. That makes 24 bytes of rows and 36 in all.
    const size_t section = 6400, rows = section + 12;
    ASSERT_EQ(section + 36, blob.size());
    // Overwrites one little-endian word in a copy, leaving `blob` as it was for the other cases.
    const auto damaged = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = blob;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    // A row with two pages takes 20 bytes, so two of them and the row count make 44. The second
    // row is copied from `blob` because inserting may move the storage of `twice`, and a vector
    // must not insert a range of its own elements.
    std::vector<uint8_t> twice = damaged(section + 8, 4 + 2 * 20);
    twice.insert(twice.end(), blob.begin() + rows + 4, blob.end());
    twice[rows] = 2;
    // Most cases change a single word of the section. A page count of 1 makes the row 16 bytes
    // long and leaves 4 over. The huge counts would wrap in 32 bits when multiplied by an
    // element's size, yet they must be refused as too many. 0x7fc00000 is a quiet NaN.
    const struct {
        const char* what;
        std::vector<uint8_t> blob;
        const char* message;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(blob.begin(), blob.end() - 3), "says it holds 24 bytes, but 21 follow"},
        {"a row past its size", damaged(rows, 2), "ends inside its rows"},
        {"a huge row count", damaged(rows, 0x7fffffff), "more than it holds"},
        {"another node", damaged(rows + 4, 0), "places the pages of node 0, which is no TextNode"},
        {"a node past the list", damaged(rows + 4, 9), "places the pages of node 9, which is no TextNode"},
        {"one place too few", damaged(rows + 8, 1), "bytes after its rows"},
        {"a NaN place", damaged(rows + 16, 0x7fc00000), "places page 2 of node 1 at no finite number"},
        {"a NaN end", damaged(rows + 20, 0x7fc00000), "ends the row of node 1 at no finite number"},
        {"a huge page count", damaged(rows + 8, 0xffffffff), "ends inside its rows"},
        {"a row placed twice", twice, "places the pages of node 1 twice"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(checkProjectBlob(c.blob, &why)) << c.what;
        EXPECT_NE(std::string::npos, why.find(c.message)) << c.what << ": " << why;
    }
    // Here the section agrees with itself: one place and an end, 20 bytes, and a byte count to
    // match. What was page 2's place, 5.5, is now read as the row's end. The fault shows only
    // against the row's text, which has two pages, so a different check has to find it.
    std::vector<uint8_t> fewer = damaged(rows + 8, 1);
    fewer.resize(fewer.size() - 4);
    fewer[section + 8] = 20;
    std::string why;
    EXPECT_FALSE(checkProjectBlob(fewer, &why));
    EXPECT_EQ("node 1 (TextNode) has 2 pages, but 1 places", why);
}

TEST(ShowWords, EachPageMustRestInsideItsTarget)
{
    EXPECT_EQ("", pageRestProblem(embeddedProjectBlob()));
    const std::string file = invitationFile();
    // The second case stops its expected text at "page " since it leaves open which page is named.
    // It brings a page from about 91.3 to 77, so that it shows while another one rests.
    const struct {
        const char* what;
        std::string from, to;
        std::string problem;
    } cases[] = {
        {"the event's name runs past the right edge", R"("PIXELMOOT")", R"("PIXELMOOT AND FRIENDS")",
         "node 10 (TextNode) page 3 at "},
        {"the next page pulled into view", R"({"at": 91.32066, "text": "all are welcome"})",
         R"({"at": 77, "text": "all are welcome"})", "node 10 (TextNode) page "},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> blob;
        std::string error;
        // Compiling succeeds although a page rests outside: compileShowText does not check this,
        // so the problem has to come from pageRestProblem.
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
    // Unlike compileShowText, reading from disk includes the check of the pages' rests. The same
    // words that compile in the test above are therefore refused here, with the path in front of
    // the message.
    EXPECT_FALSE(readShowFile(path, blob, &error));
    EXPECT_EQ(0u, error.find(path + ": node 10 (TextNode) page 3 at ")) << error;
    EXPECT_NE(std::string::npos, error.find("past the text target's right edge")) << error;
}

}  // namespace
