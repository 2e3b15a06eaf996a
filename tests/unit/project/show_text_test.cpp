// The readable show format (.vxshow): the embedded show through text and
// back bit for bit, floats that no decimal form reaches, names, and the one
// line each malformed file gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "project/blob_description.h"
#include "project/blob_writer.h"
#include "project/embedded_project.h"
#include "project/show_compile.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "project/show_text.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// An owned copy of the embedded blob, so that a test can change its bytes or compare it with a
// vector that a reader filled.
std::vector<uint8_t> embedded()
{
    const auto blob = embeddedProjectBlob();
    return {blob.begin(), blob.end()};
}

// Blob to description, description to text, text to blob. Only the text leads into the last step,
// so a value that the writer rounds or drops shows up as a different byte.
TEST(ShowText, TheEmbeddedShowThroughTextGivesTheSameBlob)
{
    ProjectDesc described;
    std::string error;
    ASSERT_TRUE(describeProjectBlob(embeddedProjectBlob(), described, &error)) << error;
    const std::string text = writeShowText(described);

    std::vector<uint8_t> back;
    ASSERT_TRUE(compileShowText(text, "exported.vxshow", back, &error)) << error;
    EXPECT_EQ(embedded(), back);
    // And once more: the text is a fixed point.
    ProjectDesc again;
    ASSERT_TRUE(readShowText(text, again, &error)) << error;
    EXPECT_EQ(text, writeShowText(again));
}

TEST(ShowText, ExportThenReadTheFileGivesTheSameBlob)
{
    const std::string path = (fixtures::freshTestDir("show-text") / "export.vxshow").string();
    std::string error;
    ASSERT_TRUE(exportShowFile(embeddedProjectBlob(), path, &error, /*overwrite=*/true)) << error;
    std::vector<uint8_t> back;
    ASSERT_TRUE(readShowFile(path, back, &error)) << error;
    EXPECT_EQ(embedded(), back);
}

// A blob equal to the invitation's comes out as the source file byte for byte, comments included,
// which a description of the blob could not give.
TEST(ShowText, TheInvitationExportsAsItsOwnFile)
{
    const std::string path = (fixtures::freshTestDir("show-text") / "invitation.vxshow").string();
    std::string error;
    ASSERT_TRUE(exportShowFile(embeddedProjectBlob(), path, &error, /*overwrite=*/true)) << error;
    std::ifstream exported(path, std::ios::binary), source(VX_SOURCE_DIR "/project/invitation.vxshow", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function. Binary mode on both streams keeps the line ends as they are on disk.
    const std::string text((std::istreambuf_iterator<char>(exported)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>()), text)
        << "names, comments and pages as the file has them";
    // Two files that failed to open would give two empty strings, which are equal; this search
    // needs real text.
    EXPECT_NE(std::string::npos, text.find(R"("from": "row-1-scroll")"));
    EXPECT_EQ(std::string::npos, text.find(R"("index")")) << "names link: no node carries its number";
}

// A blob that is not the invitation is described: no names, its rows of text
// as pages, and it reads back to the same show. One whose text would not is
// refused, nothing written.
TEST(ShowText, ABlobExportsAsWellAsItCanOrNotAtAll)
{
    std::string error;
    std::vector<uint8_t> blob = embedded();
    // The row of text stands in the blob as plain bytes, so it can be found and changed in place.
    // std::search gives the end when nothing matches, which makes `at` the blob's size and stops
    // the test at the ASSERT.
    const std::string greeting = "DEAR CODERS,";
    const auto at = static_cast<size_t>(
        std::search(blob.begin(), blob.end(), greeting.begin(), greeting.end()) - blob.begin());
    ASSERT_LT(at, blob.size());
    // One byte for one byte: the blob keeps its length and its offsets stay right, so it is still
    // a show that loads, but no longer equal to the invitation.
    blob[at + 1] = 'A';  // "DAAR CODERS,"

    const fs::path dir = fixtures::freshTestDir("show-text");
    const std::string path = (dir / "blob_export.vxshow").string();
    ASSERT_TRUE(exportShowFile(blob, path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A text made from the blob opens with this line, so finding it at 0 tells that the exporter
    // described the blob and did not hand out the invitation's file.
    EXPECT_EQ(0u, written.find("// Written from a compiled show")) << written.substr(0, 200);
    // Where the row's spaces put the page, exactly (A and E are as wide).
    EXPECT_NE(std::string::npos, written.find(R"({"at": 18.50219, "text": "it is that time"})"));
    std::vector<uint8_t> back;
    // Compiling must give the changed blob, with its A. The spaces between pages, which the text
    // holds only as "at" positions, have to come back in the same number.
    ASSERT_TRUE(compileShowText(written, "back.vxshow", back, &error)) << error;
    EXPECT_EQ(blob, back);

    blob[at + 1] = '\x01';  // a control the font has no glyph for
    const std::string refused = (dir / "blob_refused.vxshow").string();
    // The same byte as before, now one that no text can carry back: the export has to fail and say
    // which node, page and character stopped it.
    EXPECT_FALSE(exportShowFile(blob, refused, &error));
    EXPECT_EQ(0u, error.find("the show cannot be written as text that reads back: node 10 (TextNode) page 1: the "
                             "page holds U+0001"))
        << error;
    EXPECT_FALSE(std::ifstream(refused).good());
}

// What a blob can hold, the text takes: slot types below 0 and the lowest
// stored sources.
TEST(ShowText, OddValuesABlobCanHoldReadBack)
{
    ProjectDesc project;
    NodeDesc group;
    group.kind = 3;  // GroupNode
    // Type, source and value of each input. A source below 0 is no link, but its number must come
    // back as it was, down to -32769, and not be folded into -1.
    group.inputs = {{-3, -1, 7}, {9, -32769, 0}, {9, -32768, 5}, {-128, -2, 1}};
    // The output types repeat the input types place by place, because a group copies input n to
    // output n and a pair of different types is refused.
    group.outputs = {{-3, -1}, {9, -1}, {9, -1}, {-128, -1}};
    project.nodes = {group};
    std::vector<uint8_t> expected, back;
    std::string error;
    // The expected blob comes straight from the description, without text, so the two can differ
    // only through what the text form loses.
    ASSERT_TRUE(writeProjectBlob(project, expected, nullptr, &error)) << error;
    ASSERT_TRUE(compileShowText(writeShowText(project), "odd.vxshow", back, &error)) << error;
    EXPECT_EQ(expected, back);
}

// A byte-order mark (as some editors on Windows write) is text, not a blob.
TEST(ShowText, AByteOrderMarkIsText)
{
    const std::string path = (fixtures::freshTestDir("show-text") / "bom.vxshow").string();
    std::ifstream source(VX_SOURCE_DIR "/project/invitation.vxshow", std::ios::binary);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before readShowFile opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF" << std::string((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> blob;
    std::string error;
    // The reader has to pass over the mark before it decides what the file is: its first byte,
    // 0xEF, begins neither an object nor a comment.
    ASSERT_TRUE(readShowFile(path, blob, &error)) << error;
    EXPECT_EQ(embedded(), blob);
}

TEST(ShowText, ABinaryBlobFileIsTakenAsItIs)
{
    const std::string path = (fixtures::freshTestDir("show-text") / "blob.bin").string();
    const std::vector<uint8_t> blob = embedded();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()),
                                                 static_cast<std::streamsize>(blob.size()));
    std::vector<uint8_t> read;
    std::string error;
    ASSERT_TRUE(readShowFile(path, read, &error)) << error;
    EXPECT_EQ(blob, read);

    // A cut blob goes through the loader's checks and is refused with the name.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(blob.data()), 5000);
    // 5000 bytes hold the 4320-byte header whole, so a file too short for its header is not what
    // is refused here.
    EXPECT_FALSE(readShowFile(path, read, &error));
    EXPECT_EQ(0u, error.find(path + ": ")) << error;
}

// Words that a careless decimal form would change: -0, denormals (the fade's
// "zero" is the word 18), values a double would round differently, the
// largest float, NaN with a payload, the infinities.
TEST(ShowText, EveryFloatWordReadsBackBitForBit)
{
    // Some of them: 0x3dcccccd is the float nearest 0.1, 0x3f7fffff the last one below 1, and
    // 0x4b800001 is 16777218, in the range where neighbouring floats lie 2 apart. 0x7fc00001 is
    // the NaN whose payload must survive.
    const uint32_t words[] = {0x00000000, 0x80000000, 18,         0x00000001, 0x3dcccccd, 0x3f7fffff,
                              0x4b800001, 0x7f7fffff, 0xff7fffff, 0x7fc00001, 0x7f800000, 0xff800000,
                              0x33800001, 0x0b5b7f5d};
    ProjectDesc project;
    // The float nearest 1.1: the text has to find a form that leads back to exactly this word.
    project.endTime = std::bit_cast<float>(0x3f8ccccdu);
    NodeDesc group;
    group.kind = 3;  // GroupNode
    NodeDesc clip;
    clip.kind = 11;  // ClipNode
    clip.inputs = {{1, -1, 0}, {1, -1, 0x43000000}};
    // Type 1 is float. The group takes each word as an unlinked input and gets an output of the
    // same type for it, as its inputs and outputs must agree.
    for (uint32_t w : words) {
        group.inputs.push_back({1, -1, w});
        group.outputs.push_back({1, -1});
    }
    // The track below writes one output per component, and a track may not reach past its node's
    // outputs, so the clip node gets as many outputs as there are words.
    clip.outputs.assign(std::size(words), {1, -1});
    ClipDesc c;
    c.start = 0x80000000;
    c.duration = 0x41200000;
    c.interpolation = 1;
    TrackDesc track;
    track.componentCount = static_cast<int32_t>(std::size(words));
    // Keys go in rising time, here 0 and then 0.1. The second key holds the words in reverse, so
    // each word is also tried in two places among the key values, and its flags are negative.
    track.keys.push_back({0x00000000, 0, std::vector<uint32_t>(std::begin(words), std::end(words))});
    track.keys.push_back({0x3dcccccd, -3, std::vector<uint32_t>(std::rbegin(words), std::rend(words))});
    c.tracks.push_back(track);
    clip.clips.push_back(c);
    project.nodes = {group, clip};

    std::vector<uint8_t> expected;
    std::string error;
    ASSERT_TRUE(writeProjectBlob(project, expected, nullptr, &error)) << error;
    std::vector<uint8_t> back;
    ASSERT_TRUE(compileShowText(writeShowText(project), "words.vxshow", back, &error)) << error;
    // Whole blobs are compared, since comparing floats would miss what matters here: -0 equals 0,
    // and a NaN does not equal itself.
    EXPECT_EQ(expected, back);
}

// A small show that loads: time, a multiply, a clip node with one clip, a
// drawing pass onto the screen. Each malformed case changes one piece of it.
// Its links go by name, and once by number, to the one node that carries its
// "index".
const std::string kShow = R"({
  "format": "vantorix-show",
  "version": 1,
  "endTime": 60,
  "root": "pass",
  "nodes": [
    {"name": "time", "kind": "TimeNode", "outputs": ["float"]},
    {"index": 1, "name": "half", "kind": "MultiplyNode",
     "inputs": [{"type": "float", "from": "time", "output": 0}, {"type": "float", "value": 0.5}],
     "outputs": ["float"]},
    {"name": "clip", "kind": "ClipNode",
     "inputs": [{"type": "float", "from": 1, "output": 0}, {"type": "float", "value": 128}],
     "outputs": ["float", "float"],
     "clips": [{"start": 0, "duration": 10, "interpolation": "linear", "blend": "set",
                "tracks": [{"firstOutput": 0, "components": 2,
                            "keys": [{"time": 0, "values": [0, 1]}, {"time": 5, "flags": 2, "values": [1, 0]}]}]}]},
    {"name": "pass", "kind": "PassNode",
     "inputs": [{"type": "program", "value": 33}, {"type": "float", "from": "clip", "output": 1},
                {"type": "framebuffer", "source": -31337, "value": 0},
                {"type": "int", "value": 64}, {"type": "int", "value": 36}]}
  ]
}
)";

// Replaces the first place where `from` stands, and only that one, so `from` has to be long enough
// to pick the right place. A `from` that is not in the text fails the running test, because a case
// that changed nothing would check nothing.
std::string edited(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // replace() throws when its position is npos; with this check the remaining cases still run.
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// The small show with one change. The other form takes its text by value, so kShow stays as it is
// for the next case, and calls can be nested to make two changes.
std::string edited(const std::string& from, const std::string& to)
{
    return edited(kShow, from, to);
}

// One graph is compiled linked by name and linked by number, then written out both ways and
// compiled again. The four blobs have to be equal, as names and the way of linking leave no trace
// in a compiled show.
TEST(ShowText, TheSmallShowLoadsAndNamesAreIndices)
{
    std::vector<uint8_t> byName, byIndex;
    std::string error;
    ASSERT_TRUE(compileShowText(kShow, "show.vxshow", byName, &error)) << error;
    // The same graph linked by numbers, each node carrying its "index".
    std::string indexed = edited(R"("root": "pass")", R"("root": 3)");
    // Puts the position in front of the name: {"name": "time" becomes {"index": 0, "name": "time",
    // where substr(1) takes off the brace that the new piece brings. "half" is left out because
    // kShow already gives it "index": 1.
    for (const auto& [name, index] : {std::pair{"time", "0"}, {"clip", "2"}, {"pass", "3"}}) {
        const std::string node = std::string(R"({"name": ")") + name + "\"";
        indexed.replace(indexed.find(node), node.size(), std::string(R"({"index": )") + index + ", " + node.substr(1));
    }
    // Only these two are still linked by name: the link to "half" uses its number already, and
    // "pass" is named only by the root, changed above.
    for (const auto& [name, index] : {std::pair{"\"time\"", "0"}, {"\"clip\"", "2"}}) {
        const std::string link = std::string("\"from\": ") + name;
        // The loop ends because each replacement takes away one match and adds none.
        for (size_t at; (at = indexed.find(link)) != std::string::npos;)
            indexed.replace(at, link.size(), std::string("\"from\": ") + index);
    }
    ASSERT_TRUE(compileShowText(indexed, "show.vxshow", byIndex, &error)) << error;
    EXPECT_EQ(byName, byIndex);

    ProjectDesc project;
    ASSERT_TRUE(readShowText(kShow, project, &error)) << error;
    EXPECT_EQ(3, project.rootIndex);
    EXPECT_EQ("half", project.nodes[1].name);
    EXPECT_EQ(2u, project.nodes[3].inputs[1].source);
    // An unlinked input keeps the negative "source" that the text gives it; it is not made -1.
    EXPECT_EQ(-31337, project.nodes[3].inputs[2].source);
    EXPECT_EQ(33u, project.nodes[3].inputs[0].value);  // the integer, not the float 33
    EXPECT_EQ(2, project.nodes[2].clips[0].tracks[0].keys[1].flags);

    // Written out with a name on every node, names link and no node carries
    // its number: one can be taken out without renumbering the others. With
    // a node unnamed, every node carries its "index" and numbers link.
    const std::string written = writeShowText(project);
    EXPECT_EQ(std::string::npos, written.find("\"index\"")) << written;
    // kShow makes this link by the number 1; the writer turns it into the name "half".
    EXPECT_NE(std::string::npos, written.find(R"({"type": "float", "from": "half", "output": 0})")) << written;
    EXPECT_NE(std::string::npos, written.find(R"("root": "pass")")) << written;
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(compileShowText(written, "written.vxshow", rewritten, &error)) << error;
    EXPECT_EQ(byName, rewritten);
    // One missing name is enough to change the whole text: the three nodes that still have names
    // get their numbers too, and the root becomes a number.
    project.nodes[0].name.clear();
    const std::string numbered = writeShowText(project);
    EXPECT_NE(std::string::npos, numbered.find(R"({"index": 0, "kind": "TimeNode")")) << numbered;
    EXPECT_NE(std::string::npos, numbered.find(R"({"index": 3, "name": "pass", "kind": "PassNode")")) << numbered;
    EXPECT_NE(std::string::npos, numbered.find(R"("root": 3)")) << numbered;
    ASSERT_TRUE(compileShowText(numbered, "numbered.vxshow", rewritten, &error)) << error;
    EXPECT_EQ(byName, rewritten);
}

// For parts of more than one byte, which std::string's count form cannot repeat: the "0," of a
// long list, or a two-byte letter.
std::string repeated(const std::string& part, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// One case: `text` is the whole file to compile, `message` the whole error line it must give, and
// `what` names the case when it fails.
struct Malformed {
    const char* what;
    std::string text;
    std::string message;
};

// Apart from "[]", each text is made from kShow, with little else changed, so that the error can
// be traced to the change. Syntax errors give line and column; errors in the show's contents give
// the way down to the value, such as node, clip, track and key, counted from 0.
TEST(ShowText, AMalformedFileGetsOneLineWithItsPlace)
{
    const Malformed cases[] = {
        {"syntax: a missing comma", edited(R"("version": 1,)", R"("version": 1)"),
         "show.vxshow:4:11: syntax error while parsing object - unexpected string literal; expected '}'"},
        {"syntax: cut short", kShow.substr(0, 40),
         "show.vxshow:3:10: syntax error while parsing object key - invalid string: missing closing quote; last read: "
         "'\"versio'; expected string literal"},
        {"not an object", "[]", "show.vxshow: the file: must be an object {...}, got []"},
        {"a number no float holds", edited(R"("endTime": 60)", R"("endTime": 1e39)"),
         "show.vxshow: the file: number overflow parsing '1e39'"},
        {"a very long one", edited(R"("endTime": 60)", R"("endTime": )" + std::string(100, '9')),
         "show.vxshow: the file: number overflow parsing '" + std::string(52, '9') + "..."},
        {"no format", edited(R"("format": "vantorix-show",)", ""), "show.vxshow: the file: needs \"format\""},
        {"a newer version", edited(R"("version": 1)", R"("version": 2)"),
         "show.vxshow: \"version\": the file is of version 2, newer than this player reads (1): use a newer vantorix"},
        {"unknown field", edited(R"("endTime": 60,)", R"("endTime": 60, "speed": 2,)"),
         "show.vxshow: the file: unknown field \"speed\""},
        {"unknown kind", edited(R"("kind": "MultiplyNode")", R"("kind": "DivideNode")"),
         "show.vxshow: node 1: unknown kind \"DivideNode\" (known: PyramidNode, AddNode, ClearNode, GroupNode, "
         "TargetNode, PassNode, TargetPassNode, TextNode, AttachmentNode, MultiplyNode, TimeNode, ClipNode, SyncNode)"},
        {"misspelt node field", edited(R"("outputs": ["float", "float"])", R"("ouputs": ["float", "float"])"),
         "show.vxshow: node 2 (ClipNode): unknown field \"ouputs\""},
        {"index that is not the position", edited(R"({"index": 1, "name": "half",)", R"({"index": 4, "name": "half",)"),
         "show.vxshow: node 1 (MultiplyNode): says \"index\": 4 but is node 1 of the list"},
        {"two nodes of one name", edited(R"("name": "half")", R"("name": "time")"),
         "show.vxshow: node 1 (MultiplyNode): is called \"time\" like node 0"},
        {"link to a missing node", edited(R"("from": 1,)", R"("from": 9,)"),
         "show.vxshow: node 2 (ClipNode) input 0: links to node 9, outside the 4 nodes"},
        {"link to a missing name", edited(R"("from": "clip")", R"("from": "clips")"),
         "show.vxshow: node 3 (PassNode) input 1: names node \"clips\", which no node is called"},
        {"link to a missing output", edited(R"("from": "clip", "output": 1)", R"("from": "clip", "output": 2)"),
         "show.vxshow: node 3 (PassNode) input 1: links to output 2 of node 2 (ClipNode), which has 2 outputs"},
        {"link of the wrong type", edited(R"({"type": "float", "from": "clip")", R"({"type": "texture", "from": "clip")"),
         "show.vxshow: node 3 (PassNode) input 1: is of type \"texture\" but output 1 of node 2 (ClipNode) is of "
         "type \"float\""},
        {"a value of the wrong kind", edited(R"("value": 0.5)", R"("value": "half")"),
         "show.vxshow: node 1 (MultiplyNode) input 1: the value must be a number (or a word's bits as \"0x\" and 8 "
         "hex digits), got \"half\""},
        {"unknown type", edited(R"({"type": "int", "value": 64})", R"({"type": "integer", "value": 64})"),
         "show.vxshow: node 3 (PassNode) input 3: unknown type \"integer\" (known: int, float, texture, image, "
         "storageBuffer, program, framebuffer)"},
        {"a value and a link", edited(R"("value": 128})", R"("value": 128, "from": 0, "output": 0})"),
         "show.vxshow: node 2 (ClipNode) input 1: has \"from\" (a link) and also \"value\" or \"source\""},
        // A constant of another type than the kind reads (an int where a
        // multiply reads a float, an int for a group's float output).
        {"a constant of the wrong type", edited(R"({"type": "float", "value": 0.5})", R"({"type": "int", "value": 1})"),
         "show.vxshow: node 1 (MultiplyNode) input 1 is of type int, but its kind reads float there"},
        {"a group's input of another type than its output",
         edited(R"("kind": "MultiplyNode",
     "inputs": [{"type": "float", "from": "time", "output": 0})",
                R"("kind": "GroupNode",
     "inputs": [{"type": "int", "value": 1})"),
         "show.vxshow: node 1 (GroupNode) input 0 is of type int, but the output 0 it is copied to is of type float"},
        {"program out of range", edited(R"("value": 33)", R"("value": 42)"),
         "show.vxshow: node 3 (PassNode) input 0: a program number must be a whole number from 0 to 41, got 42"},
        {"fewer inputs than the kind reads",
         edited(R"({"type": "float", "from": "time", "output": 0}, {"type": "float", "value": 0.5})",
                R"({"type": "float", "value": 0.5})"),
         "show.vxshow: node 1 (MultiplyNode) has 1 inputs, fewer than the 2 its kind reads"},
        {"keys out of order", edited(R"({"time": 5, "flags": 2)", R"({"time": -1, "flags": 2)"),
         "show.vxshow: node 2 (ClipNode) clip 0 track 0 key 1: \"time\" -1 comes before the previous key's 0: keys "
         "go in rising time"},
        {"a key with too few values", edited(R"("values": [1, 0])", R"("values": [1])"),
         "show.vxshow: node 2 (ClipNode) clip 0 track 0 key 1: has 1 values for a track of 2 components"},
        {"a track past the outputs", edited(R"("firstOutput": 0)", R"("firstOutput": 1)"),
         "show.vxshow: node 2 (ClipNode) clip 0 track 0: writes outputs 1..2 but the node has 2 outputs"},
        {"unknown interpolation", edited(R"("interpolation": "linear")", R"("interpolation": "smooth")"),
         "show.vxshow: node 2 (ClipNode) clip 0: unknown interpolation \"smooth\" (known: step, linear, catmull-rom, "
         "cosine, hermite)"},
        {"clips on another kind", edited(R"("outputs": ["float"]},
    {"index": 1, "name": "half")", R"("outputs": ["float"], "clips": []},
    {"index": 1, "name": "half")"),
         "show.vxshow: node 0 (TimeNode): has \"clips\", which only a ClipNode has"},
        {"pass-through of a missing input", edited(R"("outputs": ["float", "float"])",
                                                   R"("outputs": ["float", {"type": "float", "passThrough": 2}])"),
         "show.vxshow: node 2 (ClipNode) output 1: passes through input 2, but the node has 2 inputs"},
        {"root outside the nodes", edited(R"("root": "pass")", R"("root": 7)"),
         "show.vxshow: \"root\": names node 7, outside the 4 nodes"},
        // A number that no "index" checks: taking out a node before it
        // would make it name another without a word.
        {"a link by a number no index checks", edited(R"("from": "clip")", R"("from": 2)"),
         "show.vxshow: node 3 (PassNode) input 1: names node 2 by its number, but node 2 gives no \"index\" to "
         "check it: use its name, \"clip\" (or give the node its \"index\")"},
        {"the root by a number no index checks", edited(R"("root": "pass")", R"("root": 3)"),
         "show.vxshow: \"root\": names node 3 by its number, but node 3 gives no \"index\" to check it: use its "
         "name, \"pass\" (or give the node its \"index\")"},
        {"a link by number to a node without a name",
         edited(edited(R"({"name": "time", )", "{"), R"("from": "time")", R"("from": 0)"),
         "show.vxshow: node 1 (MultiplyNode) input 0: names node 0 by its number, but node 0 gives no \"index\" to "
         "check it: give the node a name and use that (or give the node its \"index\")"},
        // Nesting is refused where the 65th level opens (the file's own
        // object is the first), however deep it goes on; a value within
        // the limit is quoted cut short, as every long value is.
        {"nested past the limit",
         edited(R"("endTime": 60)", R"("endTime": )" + std::string(200000, '[') + std::string(200000, ']')),
         "show.vxshow:4:77: lists and objects nest deeper than 64 levels"},
        {"nested to the limit",
         edited(R"("endTime": 60)", R"("endTime": )" + std::string(63, '[') + "60" + std::string(63, ']')),
         "show.vxshow: \"endTime\": the end time must be a number (or a word's bits as \"0x\" and 8 hex digits), "
         "got " + std::string(37, '[') + "..."},
        {"a long list", edited(R"("endTime": 60)", R"("endTime": [)" + repeated("0,", 100000) + "0]"),
         "show.vxshow: \"endTime\": the end time must be a number (or a word's bits as \"0x\" and 8 hex digits), "
         "got [" + repeated("0,", 18) + "..."},
        {"a long name, cut between characters",
         edited(R"("endTime": 60,)", R"("endTime": 60, "a)" + repeated("\u00e9", 1000) + R"(": 2,)"),
         "show.vxshow: the file: unknown field \"a" + repeated("\u00e9", 17) + "..."},
        {"syntax: a long string cut short", edited(R"("version": 1,)", R"("version": ")" + std::string(1000, 'v')),
         "show.vxshow:4:0: syntax error while parsing value - invalid string: control character U+000A (LF) must be "
         "escaped to \\u000A or \\n; last read: '\"" + std::string(36, 'v') + "...'"},
        {"syntax: a long string that reads like the end of the message",
         edited(R"("version": 1,)", R"("version": "v'; expected )" + std::string(1000, 'v')),
         "show.vxshow:4:0: syntax error while parsing value - invalid string: control character U+000A (LF) must be "
         "escaped to \\u000A or \\n; last read: '\"v'; expected " + std::string(23, 'v') + "...'"},
    };
    for (const Malformed& c : cases) {
        std::vector<uint8_t> blob;
        std::string error;
        EXPECT_FALSE(compileShowText(c.text, "show.vxshow", blob, &error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        // Some texts have a line end inside a string that is not closed; the message has to spell
        // it as U+000A and not contain it, or the error would take two lines.
        EXPECT_EQ(std::string::npos, error.find('\n')) << c.what;
    }
}

TEST(ShowText, ReadingAFileThatIsNotThereNamesIt)
{
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_FALSE(readShowFile("/nonexistent/show.vxshow", blob, &error));
    // The path stands first as it was given, then the system's reason in brackets. The whole line
    // is compared, so the test needs a system that words a missing file this way.
    EXPECT_EQ("/nonexistent/show.vxshow: cannot be opened (No such file or directory)", error);
}

}  // namespace
