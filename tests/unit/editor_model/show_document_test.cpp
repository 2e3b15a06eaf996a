// The editor's show document on a copy of the invitation's file: edits and
// their undo and redo, refusals that leave the document as it was, saving in
// place byte for byte, the whole write with its .bak, and a file changed on
// disk meanwhile.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "editor/model/show_document.h"
#include "graph/node_graph.h"
#include "project/blob_description.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/show_file.h"
#include "test_dir.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// The invitation's nodes the cases edit.
constexpr int32_t kScreen = 0;       // ClearNode: red, green, blue, depth flag, ...
constexpr int32_t kSceneTarget = 1;  // TargetNode: a framebuffer, then its size
// Inputs 0 to 2 take the program and the textures, so input 3 is the first one a float edit may
// set. The cases below use 3 for values and links, and 0 to show that a program input is refused.
constexpr int32_t kBloom = 4;        // PassNode: program 18, two textures, then float parameters
constexpr int32_t kRow1 = 10;        // TextNode "text-row-1"
constexpr int32_t kColour = 17;      // GroupNode "text-colour": red, green, blue
// Its first clip lasts 9 and has a single track of 10 components with two keys, at times 1 and 8.
// The key cases are chosen around those times: 4.5 falls between the keys, 8.5 after the last, and
// 9.0 is past the next key when the first is moved.
constexpr int32_t kAnimation = 18;   // ClipNode

// Inputs and keys hold raw 32-bit words, so a float goes in as its bit pattern (1.0f is
// 0x3F800000) and comparisons are exact. An int input takes its plain number instead, such as 1
// for the depth flag.
uint32_t word(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Binary mode keeps line ends as they are on disk, which the byte for byte comparisons need. A
// file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed at the end
// of the statement and the next read sees all the bytes.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string invitation()
{
    return std::string(embeddedProjectSource());
}

// `text` with `from` (which it holds once at least) first replaced by `to`.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is replaced, so `from` has to be long enough to pick out the wanted
    // place when the show has several alike.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT records a missing `from` but does not stop, and replace() at npos would throw. The
    // text then comes back unchanged.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// GoogleTest builds a new fixture for every test, so a test starts with an unopened document and a
// fresh folder. Within one test `open` may be called repeatedly, on the same document and the same
// path.
class ShowDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = freshTestDir("show_document");
        path = (dir / "show.vxshow").string();
    }
    // The document opened on `text`, written to the test's file.
    void open(const std::string& text)
    {
        writeBytes(path, text);
        std::string error;
        // A fatal failure leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a document that is
        // not open.
        ASSERT_TRUE(doc.open(path, &error)) << error;
    }

    fs::path dir;
    std::string path;
    ShowDocument doc;
};

// The first key of the animation's first track. The result refers into `p`, so it may be used only
// while `p` lives and its key list is unchanged.
const KeyDesc& firstKey(const ProjectDesc& p)
{
    return p.nodes[kAnimation].clips[0].tracks[0].keys[0];
}

// A key edit carries the values of all ten components, not just the changed one. They are read
// from a new copy of the invitation, so the other nine stay as in the file whatever the test's
// document has been through.
std::vector<uint32_t> keyValuesWithFirst(float first)
{
    ProjectDesc p;
    std::string error;
    EXPECT_TRUE(readShowText(invitation(), p, &error)) << error;
    std::vector<uint32_t> values = firstKey(p).values;
    values[0] = word(first);
    return values;
}

// One row of the edit table. `check` runs twice, after the edits and again after the redo, so it
// may look only at the project it is given.
struct EditCase {
    const char* name;
    std::vector<ShowEdit> edits;  // one step: a drag's edits share their number
    std::function<void(const ProjectDesc&)> check;
};

// All cases share one open document. Every case ends with an undo back to the original text, which
// is what lets the next one start from the file's own values.
TEST_F(ShowDocumentTest, EachEditIsOneStepThatUndoesToTheFileAndRedoes)
{
    const std::vector<EditCase> cases = {
        {"a float value",
         {{SetConstants{kBloom, 3, {word(2.5f)}}}},
         [](const ProjectDesc& p) { EXPECT_EQ(p.nodes[kBloom].inputs[3].value, word(2.5f)); }},
        {"an int value",
         {{SetConstants{kScreen, 3, {1}}}},
         [](const ProjectDesc& p) { EXPECT_EQ(p.nodes[kScreen].inputs[3].value, 1u); }},
        {"a colour",
         {{SetConstants{kColour, 0, {word(1.0f), word(0.55f), word(0.1f)}}}},
         [](const ProjectDesc& p) {
             // Three values given from input 0 on fill inputs 0, 1 and 2 in one edit, so a colour
             // is one step to undo.
             EXPECT_EQ(p.nodes[kColour].inputs[0].value, word(1.0f));
             EXPECT_EQ(p.nodes[kColour].inputs[1].value, word(0.55f));
             EXPECT_EQ(p.nodes[kColour].inputs[2].value, word(0.1f));
         }},
        {"a key dragged",
         {{SetKey{kAnimation, 0, 0, 0, word(1.5f), keyValuesWithFirst(-22.0f)}, 7},
          {SetKey{kAnimation, 0, 0, 0, word(2.0f), keyValuesWithFirst(-21.0f)}, 7},
          {SetKey{kAnimation, 0, 0, 0, word(2.5f), keyValuesWithFirst(-20.5f)}, 7}},
         [](const ProjectDesc& p) {
             // The last of the three edits stands: the key went from 1 through 1.5 and 2.0 to 2.5.
             // All carry the number 7, so a single undo has to bring it back to 1, not to 2.0.
             EXPECT_EQ(firstKey(p).time, word(2.5f));
             EXPECT_EQ(firstKey(p).values[0], word(-20.5f));
         }},
        {"a page",
         {{SetPageText{kRow1, 0, "DEAR MAKERS,"}}},
         [](const ProjectDesc& p) {
             const auto pages = nodePages(p.nodes[kRow1]);
             ASSERT_TRUE(pages);
             EXPECT_EQ((*pages)[0].text, "DEAR MAKERS,");
             // The next page keeps its words and its start, so rewriting a page does not shift
             // those after it.
             EXPECT_EQ((*pages)[1].text, "it is that time");
             EXPECT_EQ((*pages)[1].at, 18.50219f);
         }},
        {"a page with a letter past ASCII",
         {{SetPageText{kRow1, 2, "CAF\xc3\x89"}}},
         [](const ProjectDesc& p) { EXPECT_EQ((*nodePages(p.nodes[kRow1]))[2].text, "CAF\xc9"); }},
        {"a link",
         {{LinkInput{kBloom, 3, kColour, 0}}},
         [](const ProjectDesc& p) {
             EXPECT_EQ(p.nodes[kBloom].inputs[3].source, kColour);
             // For a linked input the value word is the number of the source's output, here output
             // 0, and no longer a constant.
             EXPECT_EQ(p.nodes[kBloom].inputs[3].value, 0u);
         }},
        {"an unlink",
         {{UnlinkInput{kRow1, 3, word(1.0f)}}},
         [](const ProjectDesc& p) {
             // A source of -1 marks a constant, and the value word then holds the number given
             // with the unlink.
             EXPECT_EQ(p.nodes[kRow1].inputs[3].source, -1);
             EXPECT_EQ(p.nodes[kRow1].inputs[3].value, word(1.0f));
         }},
        {"a key added between two",
         {{AddKey{kAnimation, 0, 0, word(4.5f), keyValuesWithFirst(-20.0f)}}},
         [](const ProjectDesc& p) {
             const auto& keys = p.nodes[kAnimation].clips[0].tracks[0].keys;
             // The track had keys at 1 and 8. The one at 4.5 is sorted in as number 1, and the key
             // at 8 moves from number 1 to number 2.
             ASSERT_EQ(keys.size(), 3u);
             EXPECT_EQ(keys[1].time, word(4.5f));
             EXPECT_EQ(keys[1].values[0], word(-20.0f));
             EXPECT_EQ(keys[2].time, word(8.0f));
         }},
        {"a key added after the last",
         {{AddKey{kAnimation, 0, 0, word(8.5f), keyValuesWithFirst(-20.0f)}}},
         [](const ProjectDesc& p) { EXPECT_EQ(p.nodes[kAnimation].clips[0].tracks[0].keys.back().time, word(8.5f)); }},
        {"a key deleted",
         {{DeleteKey{kAnimation, 0, 0, 0}}},
         [](const ProjectDesc& p) {
             const auto& keys = p.nodes[kAnimation].clips[0].tracks[0].keys;
             ASSERT_EQ(keys.size(), 1u);
             EXPECT_EQ(keys[0].time, word(8.0f));
         }},
        {"a clip's interpolation",
         {{SetClipInterpolation{kAnimation, 0, 3}}},
         [](const ProjectDesc& p) { EXPECT_EQ(p.nodes[kAnimation].clips[0].interpolation, 3); }},
    };
    ASSERT_NO_FATAL_FAILURE(open(invitation()));
    // The text and the compiled bytes are both kept, since an undo has to restore the two
    // together.
    const std::string original = doc.text();
    const std::vector<uint8_t> originalBlob = doc.blob();
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ShowEdit& e : c.edits) {
            std::string why;
            ASSERT_TRUE(doc.apply(e, &why)) << why;
        }
        c.check(doc.project());
        // Every edit in this table must reach the compiled show. Bookmarks, which do not, have a
        // test of their own below.
        EXPECT_NE(doc.blob(), originalBlob);
        EXPECT_TRUE(doc.unsaved());
        const std::string edited = doc.text();

        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.text(), original);
        EXPECT_EQ(doc.blob(), originalBlob);
        // The dragged key is the case that matters here: had its three edits not been joined, two
        // steps would be left.
        EXPECT_FALSE(doc.canUndo()) << "more than one step";
        // Whether there is something to save depends on the text, not on edits having been made:
        // back at the file's text, nothing is unsaved.
        EXPECT_FALSE(doc.unsaved());

        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.text(), edited);
        c.check(doc.project());
        // Leaves the original text for the next case. The step still waiting to be redone is
        // dropped by that case's first edit.
        ASSERT_TRUE(doc.undo());
    }
}

TEST_F(ShowDocumentTest, DragsAreStepsOfTheirOwnAndANewEditDropsTheRedo)
{
    // The edits make three steps: input 0 to 0.2 and 0.3 under number 1, input 0 to 0.4 and 0.5
    // under number 2, then input 1 to 0.9. Edits join only when both the number and the edited
    // value are the same.
    ASSERT_NO_FATAL_FAILURE(open(invitation()));
    const std::string original = doc.text();
    std::string why;
    for (float v : {0.2f, 0.3f})
        ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(v)}}, 1}, &why)) << why;
    const std::string afterFirst = doc.text();
    for (float v : {0.4f, 0.5f})
        ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(v)}}, 2}, &why)) << why;
    // Another value in the same drag's number is a step of its own.
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 1, {word(0.9f)}}, 2}, &why)) << why;
    const std::string afterAll = doc.text();

    ASSERT_TRUE(doc.undo());
    // The first undo takes back only input 1, so input 0 still has the end of the second drag.
    EXPECT_EQ(doc.project().nodes[kColour].inputs[0].value, word(0.5f));
    ASSERT_TRUE(doc.undo());
    // The second undo goes over 0.4 and 0.5 at once, back to the 0.3 that ended the first drag.
    EXPECT_EQ(doc.text(), afterFirst);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), original);
    // With the history used up, undo reports false and changes nothing; redo does the same at the
    // other end.
    EXPECT_FALSE(doc.undo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text(), afterAll);
    EXPECT_FALSE(doc.redo());

    // One step is left to redo, then a new edit is made. The undone step belongs to a text that no
    // longer follows, so it cannot be redone.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 2, {word(0.7f)}}}, &why)) << why;
    EXPECT_FALSE(doc.canRedo());
}

TEST_F(ShowDocumentTest, ARefusedEditSaysWhyAndLeavesTheDocumentAsItWas)
{
    // `says` is a part of the reason that must occur in the message: the number or words that tell
    // this refusal from the others. The rest of the wording is free.
    struct Refusal {
        const char* name;
        ShowEdit edit;
        const char* says;
    };
    // Three values where the animation's track needs ten, for both moving and adding a key.
    std::vector<uint32_t> three(3, word(1.0f));
    // Indices in the edits count from 0 but pages in the messages count from 1: page 0 running on
    // too long is reported as running into "page 2". The show's nodes are 0 to 29, the colour node
    // has outputs 0 to 3, and the track's keys are 0 and 1, so 99, 9 and 5 are out of range.
    const std::vector<Refusal> refusals = {
        {"a key past the next one", {SetKey{kAnimation, 0, 0, 0, word(9.0f), keyValuesWithFirst(1.0f)}},
         "keys go in rising time"},
        {"a key with too few values", {SetKey{kAnimation, 0, 0, 0, word(1.0f), three}}, "3 values for a track of 10"},
        {"a link from an output of another type", {LinkInput{kBloom, 3, kSceneTarget, 0}},
         "is of type \"float\" but output 0"},
        {"a link to an output the node lacks", {LinkInput{kBloom, 3, kColour, 9}}, "which has 4 outputs"},
        {"a value for a linked input", {SetConstants{kRow1, 0, {word(1.0f)}}}, "is linked to node 21"},
        {"a value for a program input", {SetConstants{kBloom, 0, {3}}}, "only float and int"},
        {"a node the show lacks", {SetConstants{99, 0, {0}}}, "node 99: the show has 30 nodes"},
        {"an unlink of a constant", {UnlinkInput{kBloom, 3, 0}}, "is not linked"},
        {"a page running into the next", {SetPageText{kRow1, 0, "DEAR CODERS AND ALL MAKERS OF THINGS,"}}, "page 2"},
        {"a page past its target's edge", {SetPageText{kRow1, 5, "SEE YOU THERE AND BRING ALL YOUR FRIENDS ALONG"}},
         "past the text target's right edge"},
        {"a page the font cannot draw", {SetPageText{kRow1, 0, "DEAR \xe2\x82\xac"}}, "U+20AC"},
        {"a page the row lacks", {SetPageText{kRow1, 9, "HELLO"}}, "the node has 6 pages"},
        {"a key where one stands", {AddKey{kAnimation, 0, 0, word(1.0f), keyValuesWithFirst(0.0f)}}, "has a key at 1"},
        {"a key added with too few values", {AddKey{kAnimation, 0, 0, word(2.0f), three}},
         "3 values for a track of 10"},
        {"a key added to a node without keys", {AddKey{kBloom, 0, 0, word(2.0f), three}}, "only a ClipNode has"},
        {"a key the track lacks", {DeleteKey{kAnimation, 0, 0, 5}}, "the track has 2 keys"},
        {"a track the clip lacks", {DeleteKey{kAnimation, 0, 4, 0}}, "the clip has 1 tracks"},
        {"an interpolation there is not", {SetClipInterpolation{kAnimation, 0, 7}}, "interpolation 7 is none of"},
    };
    ASSERT_NO_FATAL_FAILURE(open(invitation()));
    std::string why;
    // One edit before, so that a refusal leaving the history as it was shows.
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(0.25f)}}}, &why)) << why;
    // The state to hold is the one with the 0.25 edit, not the file's. A refusal that fell back to
    // the file's text would be caught too.
    const std::string text = doc.text();
    const std::vector<uint8_t> blob = doc.blob();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Cleared so that the reason of the row before cannot pass for this one's.
        why.clear();
        EXPECT_FALSE(doc.apply(r.edit, &why));
        EXPECT_NE(why.find(r.says), std::string::npos) << why;
        // The reason has to fit on one line.
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(doc.text(), text);
        EXPECT_EQ(doc.blob(), blob);
        EXPECT_FALSE(doc.canRedo());
    }
    // The one good edit must be the only step: after a single undo none is left, so the refusals
    // put nothing into the history.
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(ShowDocumentTest, SavingInPlaceChangesOnlyTheEditedValues)
{
    const std::string original = invitation();
    ASSERT_NO_FATAL_FAILURE(open(original));
    std::string why;
    // The second key's values are handed back as they are, so the edit below changes only its
    // time, from 8 to 7.5.
    ProjectDesc before = doc.project();
    std::vector<uint32_t> values = before.nodes[kAnimation].clips[0].tracks[0].keys[1].values;
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(1.0f)}}}, &why)) << why;
    ASSERT_TRUE(doc.apply({SetKey{kAnimation, 0, 0, 1, word(7.5f), values}}, &why)) << why;
    ASSERT_TRUE(doc.apply({SetPageText{kRow1, 0, "DEAR MAKERS,"}}, &why)) << why;

    const SaveResult saved = doc.save();
    EXPECT_EQ(saved.outcome, SaveOutcome::InPlace) << saved.message;
    // The expected file is the original with three replacements, so a change in spacing, comments
    // or number spelling anywhere else fails the comparison. An edited 1.0f is written as plain 1.
    std::string expected = replacedOnce(original, "{\"type\": \"float\", \"value\": 0.62390983}",
                                        "{\"type\": \"float\", \"value\": 1}");
    // The first clip's second key (a later clip has one like it, untouched).
    expected = replacedOnce(expected, "{\"time\": 8, \"flags\": 0, \"values\": [-22.902822",
                            "{\"time\": 7.5, \"flags\": 0, \"values\": [-22.902822");
    expected = replacedOnce(expected, "\"DEAR CODERS,\"", "\"DEAR MAKERS,\"");
    EXPECT_EQ(readBytes(path), expected);
    // The backup belongs to a whole write. An in-place save makes none and leaves no .partial file
    // behind.
    EXPECT_FALSE(fs::exists(path + ".bak"));
    EXPECT_FALSE(fs::exists(path + ".partial"));
    EXPECT_FALSE(doc.unsaved());
    // isOwnSave compares contents: the text just written counts as the document's own, while the
    // text it was opened with no longer does.
    EXPECT_TRUE(doc.isOwnSave(expected));
    EXPECT_FALSE(doc.isOwnSave(original));
    // With no edit since, a second save has nothing to write.
    EXPECT_EQ(doc.save().outcome, SaveOutcome::Unchanged);

    // The player's own loader reads the saved file to the edited values.
    std::vector<uint8_t> blob;
    ASSERT_TRUE(readShowFile(path, blob, &why)) << why;
    // Compiling the saved file gives the same bytes as the document holds, so what the editor
    // shows is what the file plays.
    EXPECT_EQ(blob, doc.blob());
    registerAnimationOperators();
    NodeGraph graph;
    ProjectLoadInfo info;
    ASSERT_TRUE(LoadProject(graph, blob, &why, {}, &info)) << why;
    EXPECT_EQ(graph.node(kColour)->inputs[0].value, word(1.0f));
    // Stays false if the node is not among the loaded texts, so a missing text fails as well as a
    // wrong one. The rfind from position 0 asks only whether the text begins with the words,
    // whatever follows them.
    bool row1 = false;
    for (const auto& [node, text] : info.texts)
        if (node == kRow1)
            row1 = std::string(text).rfind("DEAR MAKERS,", 0) == 0;
    EXPECT_TRUE(row1);
    ProjectDesc described;
    ASSERT_TRUE(describeProjectBlob(blob, described, &why)) << why;
    // The compiled bytes are described back into a project to reach the moved key, which is not
    // looked up in the loaded graph.
    EXPECT_EQ(described.nodes[kAnimation].clips[0].tracks[0].keys[1].time, word(7.5f));
}

// A key added and a clip's interpolation changed: the track's key list and
// the clip's interpolation are written anew where they stand, spaced as the
// file spaces them, and nothing else of the file changes.
TEST_F(ShowDocumentTest, KeysAddedAndDeletedAreWrittenInTheirList)
{
    const std::string original = invitation();
    ASSERT_NO_FATAL_FAILURE(open(original));
    std::string why;
    ASSERT_TRUE(doc.apply({AddKey{kAnimation, 0, 0, word(4.5f), keyValuesWithFirst(-20.0f)}}, &why)) << why;
    ASSERT_TRUE(doc.apply({SetClipInterpolation{kAnimation, 0, 3}}, &why)) << why;
    SaveResult saved = doc.save();
    EXPECT_EQ(saved.outcome, SaveOutcome::InPlace) << saved.message;
    // The first key's values but the first, as the file writes them.
    const std::string firstKey = "{\"time\": 1, \"flags\": 0, \"values\": [-22.902822";
    const size_t at = original.find(firstKey);
    ASSERT_NE(at, std::string::npos);
    // The nine values left to copy lie between the end of `firstKey`, which stops right after the
    // first value, and the closing "]}". The 2 added below takes in those two characters.
    const size_t valuesEnd = original.find("]}", at);
    // Only the time and the first value are new; the rest is cut from the file, as the added key
    // must spell those numbers just as the first key does.
    const std::string added = "{\"time\": 4.5, \"flags\": 0, \"values\": [-20" +
                              original.substr(at + firstKey.size(), valuesEnd + 2 - at - firstKey.size());
    const std::string secondKey = "{\"time\": 8, \"flags\": 0, \"values\": [-22.902822";
    // The new key goes in front of the key at 8, with a comma, a line break and the list's own
    // indentation between them.
    std::string expected = replacedOnce(original, secondKey, added + ",\n             " + secondKey);
    // Interpolation 3 is "cosine" in the file. Start and duration are part of the search so that
    // the first clip is the one changed.
    expected = replacedOnce(expected, "{\"start\": -0.0, \"duration\": 9, \"interpolation\": \"linear\"",
                            "{\"start\": -0.0, \"duration\": 9, \"interpolation\": \"cosine\"");
    EXPECT_EQ(readBytes(path), expected);

    // Deleted again: the file as it was but for the interpolation.
    ASSERT_TRUE(doc.apply({DeleteKey{kAnimation, 0, 0, 1}}, &why)) << why;
    saved = doc.save();
    EXPECT_EQ(saved.outcome, SaveOutcome::InPlace) << saved.message;
    // The second save works from the file as the first one left it. The added line goes with its
    // comma and indentation, and the new interpolation stays.
    EXPECT_EQ(readBytes(path), replacedOnce(original, "\"duration\": 9, \"interpolation\": \"linear\"",
                                            "\"duration\": 9, \"interpolation\": \"cosine\""));
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

// The first row's pages given otherwise: `pages` in place of its list.
std::string withRow1Pages(const std::string& pages)
{
    // Cuts from the "pages" name through the list's closing bracket, so `pages` has to bring its
    // own member name and no comma after it. That lets a caller put in a different member, such as
    // "text".
    std::string text = invitation();
    const std::string first = "\"pages\": [\n       {\"at\": 0, \"text\": \"DEAR CODERS,\"}";
    const std::string last = "{\"at\": 116.93685, \"text\": \"see you at the depot\"}\n     ]";
    const size_t from = text.find(first), to = text.find(last);
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    // The length runs from the start of the first piece to the end of the last, so the closing
    // bracket goes too.
    return text.replace(from, to + last.size() - from, pages);
}

TEST_F(ShowDocumentTest, APageIsRewrittenWhereTheFileHasIt)
{
    // One way of writing the row's words in a show file. The edit must keep that way and not turn
    // it into the usual list of timed pages.
    struct Form {
        const char* name;
        std::string pages;   // the row in the file
        int32_t page;
        std::string before;  // the page's words as the file has them, and after
        std::string after;
    };
    const std::vector<Form> forms = {
        {"bare words", "\"pageStep\": 18.50219, \"pages\": [\"DEAR CODERS,\", \"it is that time\"]", 1,
         "\"it is that time\"", "\"it is time again\""},
        {"a list of one page", "\"pages\": [{\"at\": 0, \"text\": \"HELLO\"}]", 0, "\"HELLO\"", "\"HELLO, MAKERS\""},
        {"one string", "\"text\": \"HELLO\"", 0, "\"HELLO\"", "\"HELLO, MAKERS\""},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const std::string original = withRow1Pages(f.pages);
        // The same document is opened again for every form, so it must take the new text and leave
        // nothing of the form before.
        ASSERT_NO_FATAL_FAILURE(open(original));
        std::string why;
        // `after` has its quotation marks, as the file does, while the edit takes the bare words.
        // Dropping the first and last characters leaves them: 15 characters become the 13 of
        // HELLO, MAKERS.
        const std::string words = f.after.substr(1, f.after.size() - 2);
        ASSERT_TRUE(doc.apply({SetPageText{kRow1, f.page, words}}, &why)) << why;
        const SaveResult saved = doc.save();
        EXPECT_EQ(saved.outcome, SaveOutcome::InPlace) << saved.message;
        EXPECT_EQ(readBytes(path), replacedOnce(original, f.before, f.after));
    }
}

TEST_F(ShowDocumentTest, AnEditNotWrittenInPlaceWritesTheFileWholeAndKeepsTheEarlier)
{
    // A node without a name or an "index": a link to it is by its number,
    // which the file takes only from a node that carries its "index".
    const std::string original =
        replacedOnce(invitation(), "\"outputs\": [\"float\"]}\n  ]\n}",
                     "\"outputs\": [\"float\"]},\n    // Unnamed.\n    {\"kind\": \"TimeNode\", \"outputs\": [\"float\"]}\n  ]\n}");
    ASSERT_NO_FATAL_FAILURE(open(original));
    std::string why;
    // The invitation's nodes are 0 to 29, so the one appended is 30.
    ASSERT_TRUE(doc.apply({LinkInput{kBloom, 3, 30, 0}}, &why)) << why;
    // This edit alone could be written in place. Saved together with the link, it goes into the
    // whole write.
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(1.0f)}}}, &why)) << why;

    SaveResult saved = doc.save();
    EXPECT_EQ(saved.outcome, SaveOutcome::Whole) << saved.message;
    EXPECT_NE(saved.message.find(path + ".bak"), std::string::npos) << saved.message;
    EXPECT_EQ(saved.message.find('\n'), std::string::npos) << saved.message;
    // The backup is the maker's file untouched, with the comments and layout that the whole write
    // gives up.
    EXPECT_EQ(readBytes(path + ".bak"), original);
    const std::string written = readBytes(path);
    // The document takes over the text as written, so later saves are compared with what is really
    // on disk.
    EXPECT_EQ(written, doc.text());
    EXPECT_EQ(written.find("// Unnamed."), std::string::npos) << "not whole";

    ShowDocument again;
    ASSERT_TRUE(again.open(path, &why)) << why;
    // Node 30 can be linked to by number on reading back, so the written file has given it what
    // such a link needs.
    EXPECT_EQ(again.project().nodes[kBloom].inputs[3].source, 30);
    EXPECT_EQ(again.project().nodes[kColour].inputs[0].value, word(1.0f));
    EXPECT_EQ(again.blob(), doc.blob());

    // Back to the maker's own text: the file on disk now is the whole one.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    // Undo goes back past the save and past the change of layout, down to the comment the whole
    // write had dropped.
    EXPECT_EQ(doc.text(), original);
    saved = doc.save();
    // Whole again, although nothing is left of the edits: the file on disk has the generated
    // layout, and the maker's text cannot be had by changing single values in it.
    EXPECT_EQ(saved.outcome, SaveOutcome::Whole) << saved.message;
    EXPECT_EQ(readBytes(path), original);
    // There is one backup, of the file last replaced. The maker's text that was in it is now the
    // show file itself.
    EXPECT_EQ(readBytes(path + ".bak"), written);
}

TEST_F(ShowDocumentTest, AFileChangedOnDiskIsNotOverwrittenUnlessKept)
{
    const std::string original = invitation();
    ASSERT_NO_FATAL_FAILURE(open(original));
    std::string why;
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(1.0f)}}}, &why)) << why;
    // Only a comment line is added and the show means the same, yet it counts as changed: the file
    // is compared as text, not as a show.
    const std::string outside = "// Saved by another editor.\n" + original;
    writeBytes(path, outside);
    EXPECT_FALSE(doc.isOwnSave(outside));

    const SaveResult refused = doc.save();
    EXPECT_EQ(refused.outcome, SaveOutcome::ChangedOnDisk) << refused.message;
    EXPECT_NE(refused.message.find("changed on disk"), std::string::npos) << refused.message;
    EXPECT_EQ(readBytes(path), outside);
    EXPECT_FALSE(fs::exists(path + ".bak"));
    // A refused save keeps the edits and their unsaved state, so the user can still choose between
    // the two versions.
    EXPECT_TRUE(doc.unsaved());

    // Keeping the document's version overwrites the file, but the other program's text goes to the
    // backup and is not lost.
    const SaveResult kept = doc.save(/*keepMine=*/true);
    EXPECT_EQ(kept.outcome, SaveOutcome::Whole) << kept.message;
    EXPECT_EQ(readBytes(path), doc.text());
    EXPECT_EQ(readBytes(path + ".bak"), outside);
    EXPECT_TRUE(doc.isOwnSave(doc.text()));

    // Or the file as it is now, the edits gone.
    writeBytes(path, outside);
    // No edit was made since the last save, so the file on disk is looked at before deciding that
    // there is nothing to write.
    EXPECT_EQ(doc.save().outcome, SaveOutcome::ChangedOnDisk);
    // Reloading takes the file's text as the new start: the history goes with the edits, since its
    // steps belong to the text given up.
    ASSERT_TRUE(doc.reload(&why)) << why;
    EXPECT_EQ(doc.text(), outside);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.unsaved());

    fs::remove(path);
    // A file that is gone counts as changed too.
    EXPECT_EQ(doc.save().outcome, SaveOutcome::ChangedOnDisk);
}

TEST_F(ShowDocumentTest, AShowWithSyncTracksKeepsItsKeysAndTheirFileIsNotWritten)
{
    const fs::path fixtures = fs::path(VX_SOURCE_DIR) / "tests" / "sync";
    const std::string rocket = readBytes(fixtures / "clear_keys.rocket");
    // The keys' file has to be beside the show before it is opened, as the show's sync tracks are
    // read from it.
    writeBytes(dir / "clear_keys.rocket", rocket);
    const std::string original = readBytes(fixtures / "clear_show.vxshow");
    ASSERT_NO_FATAL_FAILURE(open(original));
    ASSERT_TRUE(doc.project().sync);
    // A copy from before the edit, to compare with the keys in the compiled show afterwards.
    const RocketFile keys = doc.project().sync->keys;
    // Without tracks the comparison below would hold even if the keys were lost.
    ASSERT_FALSE(keys.tracks.empty());

    std::string why;
    // Input 0 of node 1 follows a sync track. Unlinking it edits the show's text alone, and the
    // track it followed stays among the keys.
    ASSERT_TRUE(doc.apply({UnlinkInput{1, 0, word(0.5f)}}, &why)) << why;
    ProjectDesc described;
    ASSERT_TRUE(describeProjectBlob(doc.blob(), described, &why)) << why;
    ASSERT_TRUE(described.sync);
    EXPECT_EQ(described.sync->keys, keys);

    EXPECT_EQ(doc.save().outcome, SaveOutcome::InPlace);
    EXPECT_EQ(readBytes(path), replacedOnce(original, "{\"type\": \"float\", \"from\": \"sync\", \"output\": 0}",
                                            "{\"type\": \"float\", \"value\": 0.5}"));
    EXPECT_EQ(readBytes(dir / "clear_keys.rocket"), rocket);
}

// The time line's bookmarks: the first ones give the file its section after
// the version, later ones rewrite the list where it stands; the show itself
// (its compiled bytes) never changes, and each is one step to undo.
TEST_F(ShowDocumentTest, BookmarksGetASectionOfTheirOwnInPlace)
{
    const std::string original = invitation();
    ASSERT_NO_FATAL_FAILURE(open(original));
    const std::vector<uint8_t> blob = doc.blob();
    std::string why;
    ASSERT_TRUE(doc.apply({SetBookmarks{{44.0f, 4.5f}}}, &why)) << why;
    // The marks were given as 44 and 4.5: they are kept in rising order whatever the order given.
    EXPECT_EQ(doc.project().bookmarks, (std::vector<float>{4.5f, 44.0f}));
    EXPECT_EQ(doc.blob(), blob);
    SaveResult saved = doc.save();
    EXPECT_EQ(saved.outcome, SaveOutcome::InPlace) << saved.message;
    EXPECT_EQ(readBytes(path), replacedOnce(original, "\"version\": 1,", "\"version\": 1,\n  \"bookmarks\": [4.5, 44],"));

    // The section exists by now, so its list gets the third mark and no second section is added.
    ASSERT_TRUE(doc.apply({SetBookmarks{{4.5f, 44.0f, 72.25f}}}, &why)) << why;
    saved = doc.save();
    EXPECT_EQ(saved.outcome, SaveOutcome::InPlace) << saved.message;
    EXPECT_EQ(readBytes(path),
              replacedOnce(original, "\"version\": 1,", "\"version\": 1,\n  \"bookmarks\": [4.5, 44, 72.25],"));
    EXPECT_FALSE(fs::exists(path + ".bak"));

    ASSERT_TRUE(doc.undo());
    // The first undo goes back to two marks, although a save came in between: saving does not end
    // the history.
    EXPECT_EQ(doc.project().bookmarks, (std::vector<float>{4.5f, 44.0f}));
    ASSERT_TRUE(doc.undo());
    // The second undo takes the whole section out of the text, not only the marks in it. The file
    // still has three marks until the next save.
    EXPECT_EQ(doc.text(), original);
    EXPECT_TRUE(doc.project().bookmarks.empty());

    EXPECT_FALSE(doc.apply({SetBookmarks{{-1.0f}}}, &why));
    EXPECT_NE(why.find("show times are 0 or more"), std::string::npos) << why;

    // A show with sync tracks: its .rocket file's, not the show file's.
    const fs::path fixtures = fs::path(VX_SOURCE_DIR) / "tests" / "sync";
    writeBytes(dir / "clear_keys.rocket", readBytes(fixtures / "clear_keys.rocket"));
    // The fixture's document is opened again, now on a show with sync tracks, so the history above
    // is not part of what follows.
    ASSERT_NO_FATAL_FAILURE(open(readBytes(fixtures / "clear_show.vxshow")));
    EXPECT_FALSE(doc.apply({SetBookmarks{{1.0f}}}, &why));
    EXPECT_NE(why.find("its bookmarks are its .rocket file's"), std::string::npos) << why;
}

TEST_F(ShowDocumentTest, OnlyAShowTextThatLoadsIsOpened)
{
    std::string error;
    EXPECT_FALSE(doc.open((dir / "missing.vxshow").string(), &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    // The text is well formed, but the font has no euro sign. Opening therefore has to check that
    // the show loads, not only that it can be read.
    writeBytes(path, replacedOnce(invitation(), "\"DEAR CODERS,\"", "\"DEAR \xe2\x82\xac\""));
    EXPECT_FALSE(doc.open(path, &error));
    // The message must begin with the file's path, then the node and the page, counted from 1.
    EXPECT_EQ(error.rfind(path + ": node 10 (TextNode) page 1", 0), 0u) << error;
}

// A document of a show's text with no file: edits as for a file, save
// refused until it has a name, then written under that name (never over a
// file there already) and saved in place from then on; a show with sync
// tracks is not opened so, nor a text that does not load.
TEST_F(ShowDocumentTest, AShowWithoutAFileIsSavedUnderANameOnce)
{
    std::string why;
    ASSERT_TRUE(doc.openText(invitation(), &why)) << why;
    // A document opened from text starts out saved, as its text is the one given; only an edit
    // makes it unsaved.
    EXPECT_FALSE(doc.hasFile());
    EXPECT_FALSE(doc.unsaved());
    ASSERT_TRUE(doc.apply({SetConstants{kColour, 0, {word(1.0f)}}}, &why)) << why;
    EXPECT_TRUE(doc.unsaved());
    const SaveResult nameless = doc.save();
    EXPECT_EQ(nameless.outcome, SaveOutcome::Failed) << nameless.message;
    EXPECT_TRUE(doc.unsaved());
    // An empty name is refused like no name at all.
    EXPECT_EQ(doc.saveAs("").outcome, SaveOutcome::Failed);

    writeBytes(path, "taken");
    const SaveResult taken = doc.saveAs(path);
    EXPECT_EQ(taken.outcome, SaveOutcome::ChangedOnDisk) << taken.message;
    EXPECT_EQ(readBytes(path), "taken");
    // A failed saveAs does not take on the name, so a later save cannot write over the file that
    // was there.
    EXPECT_FALSE(doc.hasFile());

    const std::string fresh = (dir / "fresh.vxshow").string();
    const SaveResult saved = doc.saveAs(fresh);
    // There is no earlier file whose values could be changed in place, so the first save under a
    // name is a whole one.
    EXPECT_EQ(saved.outcome, SaveOutcome::Whole) << saved.message;
    EXPECT_EQ(doc.path(), fresh);
    EXPECT_EQ(readBytes(fresh), doc.text());
    EXPECT_FALSE(doc.unsaved());
    // From here on the document treats the new file as one it had opened, and its own write is not
    // taken for an outside change.
    EXPECT_TRUE(doc.isOwnSave(readBytes(fresh)));
    ShowDocument reread;
    ASSERT_TRUE(reread.open(fresh, &why)) << why;
    EXPECT_EQ(reread.project().nodes[kColour].inputs[0].value, word(1.0f));

    ASSERT_TRUE(doc.apply({SetConstants{kColour, 1, {word(0.5f)}}}, &why)) << why;
    EXPECT_EQ(doc.save().outcome, SaveOutcome::InPlace);
    // After an in-place save, file and document text are again the same, byte for byte.
    EXPECT_EQ(readBytes(fresh), doc.text());

    ShowDocument other;
    const std::string sync = readBytes(fs::path(VX_SOURCE_DIR) / "tests" / "sync" / "clear_show.vxshow");
    EXPECT_FALSE(other.openText(sync, &why));
    EXPECT_NE(why.find("sync tracks"), std::string::npos) << why;
    EXPECT_FALSE(other.openText("{", &why));
    // A refused text leaves the document without a file, as it was.
    EXPECT_FALSE(other.hasFile());
}

}  // namespace
