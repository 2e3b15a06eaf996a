// LoadProject on the embedded invitation, on small written blobs and on
// corrupted copies of the embedded one.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "graph/registry.h"
#include "invitation_fixture.h"
#include "project/blob_writer.h"
#include "project/project_format.h"

namespace {

namespace pf = project_format;

// Tests project loading in three stages: the embedded invitation against tables of expected nodes,
// clips, keys and strings; small projects that are written to a blob and loaded back; and copies
// of the embedded blob with one value changed, which must be refused with a given message. The
// describe functions turn loaded nodes and clips into the tables' notation, so a mismatch reads as
// a text difference. Stream usage is compared too, because a reader that takes one entry too many
// or too few shifts what follows it. The corruption cases depend on index constants derived from
// the embedded project's counts.
std::string shortest(float v)
{
    char buf[64];
    // Without a precision argument to_chars gives the shortest text that reads back as the same
    // float, so equal strings mean equal numbers. It also keeps the sign of zero, which the clip
    // table needs for its "-0" starts.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating NUL, so the length has to come from the returned end pointer.
    return std::string(buf, res.ptr);
}

std::string typeName(int32_t type)
{
    switch (static_cast<ParamType>(type)) {
    case ParamType::Int: return "i";
    case ParamType::Float: return "f";
    case ParamType::Texture: return "tex";
    case ParamType::Image: return "img";
    case ParamType::StorageBuffer: return "buf";
    case ParamType::Program: return "prog";
    case ParamType::Framebuffer: return "fb";
    }
    // A number outside the enumeration stays visible as "type" plus its value, and so shows up in
    // the comparison instead of passing for a known type.
    return "type" + std::to_string(type);
}

// A node in the notation of the expected table below:
//   kind | inputs | outputs
// input: "T <n.o" linked to node n output o; "T value" unlinked (floats in
// shortest form, other types as integers); "T value @s" unlinked with a
// source s other than -1. output: "T" or "T<i" with a pass-through of input i.
std::string describe(const Node& n)
{
    std::string s = nodeKindName(n.kind);
    s += " |";
    for (int i = 0; i < n.inputCount; ++i) {
        const NodeInput& in = n.inputs[i];
        s += i ? ", " : " ";
        s += typeName(in.type) + " ";
        // The meaning of value depends on source. For a link it is the index of an output on the
        // source node, so source 21 with value 0 becomes "<21.0"; otherwise it is the constant
        // itself, held as a raw 32-bit word.
        if (in.source >= 0)
            s += "<" + std::to_string(in.source) + "." + std::to_string(in.value);
        else if (in.type == static_cast<int32_t>(ParamType::Float))
            s += shortest(std::bit_cast<float>(in.value));
        else
            s += std::to_string(static_cast<int32_t>(in.value));
        // Plain constants have source -1 and get no suffix. Node 0's framebuffer input has source
        // -31337 and reads "fb 0 @-31337", which keeps it apart from an ordinary zero.
        if (in.source < -1)
            s += " @" + std::to_string(in.source);
    }
    s += " |";
    for (int j = 0; j < n.outputCount; ++j) {
        s += j ? ", " : " ";
        s += typeName(n.outputs[j].type);
        if (n.outputs[j].passThrough != -1)
            s += "<" + std::to_string(n.outputs[j].passThrough);
    }
    return s;
}

// Joins n copies with commas: repeat("f", 3) gives "f, f, f", and n = 0 gives an empty string.
std::string repeat(const std::string& item, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? ", " : "") + item;
    return s;
}
// Writes n links to consecutive outputs of one node: links("f", 17, 0, 3) gives "f <17.0, f <17.1,
// f <17.2".
std::string links(const std::string& type, int node, int first, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? ", " : "") + type + " <" + std::to_string(node) + "." + std::to_string(first + i);
    return s;
}

// The number after "<" is an index into the node's own inputs. These kinds hand on their last
// three inputs, so the numbers follow the input count: 4 to 6 for seven inputs, 7 to 9 for ten, 6
// to 8 for nine.
const std::string kClearOut = "fb<4, i<5, i<6";
const std::string kTextOut = "fb<7, i<8, i<9";
const std::string kPassOut = "fb<6, i<7, i<8";
const std::string kAttachmentOut = "tex, fb<1, i<2, i<3";
const std::string kTextColour = links("f", 17, 0, 3);

// The position of a row is the node number, and links refer to those numbers, so inserting a row
// means renumbering. The strings used here must stay defined above the table, because globals in
// one source file are initialised from top to bottom.
const std::vector<std::string> kNodeTable = {
    "ClearNode | f 0, f 0, f 0, i 0, fb 0 @-31337, i 1920, i 810 | " + kClearOut,
    "TargetNode | i 1920, i 810, i 1, i 0 | fb, i, i",
    "ClearNode | f 0, f 0, f 1, i 0, fb <1.0, i <1.1, i <1.2 | " + kClearOut,
    "AttachmentNode | i 0, fb <28.0, i <28.1, i <28.2 | " + kAttachmentOut,
    "PassNode | prog 18, tex <3.0, tex <6.0, f 3.5920002, f -0.92600006, f 0.2, fb <3.1, i <3.2, i <3.3 | " + kPassOut,
    "AttachmentNode | i 0, fb <4.0, i <4.1, i <4.2 | " + kAttachmentOut,
    "PyramidNode | prog 17, i 1920, i 810, tex <3.0 | tex",
    "GroupNode | " + links("f", 18, 0, 10) + " | " + repeat("f", 10),
    "TargetNode | i 1920, i 810, i 1, i 0 | fb, i, i",
    "ClearNode | f 0, f 0, f 0, i 0, fb <8.0, i <8.1, i <8.2 | " + kClearOut,
    "TextNode | f <21.0, f 0.282, f <23.0, " + kTextColour + ", f 0, fb <9.0, i <9.1, i <9.2 | " + kTextOut,
    "AttachmentNode | i 0, fb <16.0, i <16.1, i <16.2 | " + kAttachmentOut,
    "PyramidNode | prog 17, i 1920, i 810, tex <11.0 | tex",
    "PassNode | prog 18, tex <14.0, tex <12.0, f 3.9650002, f 1.6570001, f -0.39600003, fb <0.0, i <0.1, i <0.2 | " +
        kPassOut,
    "TargetPassNode | prog 28, i 1920, i 810, tex <5.0, " + repeat("f 1", 6) +
        ", f <24.0, f <24.0, f <24.0, f 1, f 0, f 1, f 1.0450001, f 0.65000004, f 1, f 0, f 0, f 0, "
        "f 1.5344065, f 1.6080441, f 1.5299947, f 0.058000002, f <26.0, f 1, f 0.689, f 0.32200003 | tex",
    "TextNode | f <20.0, f 0, f <23.0, " + kTextColour + ", f 0, fb <10.0, i <10.1, i <10.2 | " + kTextOut,
    "TextNode | f <22.0, f -0.30200002, f <23.0, " + kTextColour + ", f 0, fb <15.0, i <15.1, i <15.2 | " + kTextOut,
    "GroupNode | f 0.62390983, f 0.6195902, f 0.50170195, f 0 | f, f, f, f",
    "ClipNode | f <29.0, f 128 | " + repeat("f", 21),
    "TimeNode | | f",
    "AddNode | f <18.12, f <25.0 | f",
    "AddNode | f <18.11, f <25.0 | f",
    "AddNode | f <18.13, f <25.0 | f",
    "GroupNode | f 0.262 | f",
    "GroupNode | f <18.14 | f",
    "GroupNode | f -0.86800003 | f",
    "GroupNode | f <18.10 | f",
    "MultiplyNode | f <19.0, f 0.263 | f",
    "PassNode | prog 33, " + links("f", 7, 0, 10) + ", " + links("f", 18, 15, 6) +
        ", f <27.0, fb <2.0, i <2.1, i <2.2 | fb<18, i<19, i<20",
    "MultiplyNode | f <19.0, f 0.5 | f",
};

// A clip in the notation "start duration interpolation blend | first x count : keys ...".
std::string describe(const AnimationClip& c)
{
    // One clip becomes one line: "9 8 1 0 | 0x10:3" is a clip that starts at 9, lasts 8, has
    // interpolation 1 and blend 0, and holds one track of ten components from output 0 with three
    // keys.
    std::string s = shortest(c.start) + " " + shortest(c.duration) + " " + std::to_string(c.interpolation) + " " +
                    std::to_string(c.blend) + " |";
    for (const ClipTrack& t : c.tracks)
        s += " " + std::to_string(t.firstOutput) + "x" + std::to_string(t.componentCount) + ":" +
             std::to_string(t.keys.count());
    return s;
}

// Row order is clip order, and other tests address clips by these indices. The rows add up to 48
// tracks and 183 keys, numbers that the stream totals and the corruption offsets also rest on.
const std::vector<std::string> kClipTable = {
    // 0-9: camera, one per shot.
    "-0 9 1 0 | 0x10:2", "9 8 1 0 | 0x10:3", "17 8 1 0 | 0x10:2", "25 8 1 0 | 0x10:2", "33 15 1 0 | 0x10:2",
    "48 16 1 0 | 0x10:2", "64 15 1 0 | 0x10:2", "79 16 1 0 | 0x10:2", "95 16 1 0 | 0x10:2", "111 17 1 0 | 0x10:2",
    // 10-19: fade.
    "-0 9 1 0 | 14x1:5", "9 8 1 0 | 14x1:5", "17 8 1 0 | 14x1:5", "25 8 1 0 | 14x1:5", "33 15 1 0 | 14x1:5",
    "48 16 1 0 | 14x1:5", "64 15 1 0 | 14x1:5", "79 16 1 0 | 14x1:5", "95 16 1 0 | 14x1:5", "111 17 1 0 | 14x1:5",
    // 20-26: overlay strength.
    "-95 104 1 0 | 10x1:1", "9 8 1 0 | 10x1:1", "17 8 1 0 | 10x1:1", "25 8 1 0 | 10x1:1", "33 31 1 0 | 10x1:4",
    "64 15 1 0 | 10x1:1", "79 49 1 0 | 10x1:1",
    // 27-31: text scroll.
    "-0 9 1 0 | 11x1:1 12x1:1 13x1:1", "9 8 1 0 | 11x1:1 12x1:1 13x1:1", "17 8 1 0 | 11x1:1 12x1:1 13x1:1",
    "25 8 1 0 | 11x1:1 12x1:1 13x1:1", "33 95 4 0 | 11x1:20 12x1:20 13x1:20",
    // 32-34: colours.
    "0 9 1 0 | 15x3:3 18x3:3", "9 54 1 0 | 15x3:3 18x3:3", "63 65 1 0 | 15x3:9 18x3:9",
};

// GoogleTest builds a new fixture object for each test, so each one loads the invitation afresh
// and cannot see changes made by another. A failed load does not stop the constructor; the tests
// assert show.loaded before they touch a node.
class EmbeddedProject : public ::testing::Test {
protected:
    LoadedInvitation show;
};

TEST_F(EmbeddedProject, LoadsTheNodeTable)
{
    ASSERT_TRUE(show.loaded) << show.error;
    EXPECT_EQ(show.graph.rootIndex, 13);
    EXPECT_EQ(show.graph.endTime, 99999.0f);
    // The counts must agree before the loop, since i indexes both the graph and the table.
    ASSERT_EQ(show.graph.nodeCount(), static_cast<int32_t>(kNodeTable.size()));
    for (int32_t i = 0; i < show.graph.nodeCount(); ++i) {
        const Node& n = *show.graph.node(i);
        EXPECT_EQ(describe(n), kNodeTable[static_cast<size_t>(i)]) << "node " << i;
        EXPECT_TRUE(n.forcedRun) << "node " << i;
        // Pass-through entries are written per input; none lies beyond the outputs.
        for (int j = n.outputCount; j < kMaxSlots; ++j)
            ASSERT_EQ(n.outputs[j].passThrough, -1) << "node " << i << " output " << j;
    }
}

// Program words travel in the float stream but must arrive bit for bit. Program 18 has to remain
// the integer word 18; a numeric conversion to float on the way would turn it into the bit pattern
// of 18.0f.
TEST_F(EmbeddedProject, ProgramNumbersAreIntegerWords)
{
    ASSERT_TRUE(show.loaded) << show.error;
    struct Case {
        int node;
        uint32_t program;
    };
    for (Case c : {Case{4, 18}, Case{6, 17}, Case{12, 17}, Case{13, 18}, Case{14, 28}, Case{28, 33}}) {
        // The cast also checks that the factory built a node of the ProgramNode family, which is
        // what offers programIndex().
        auto* program = dynamic_cast<ProgramNode*>(show.graph.node(c.node));
        ASSERT_NE(program, nullptr) << "node " << c.node;
        EXPECT_EQ(program->inputs[0].value, c.program);
        EXPECT_EQ(program->programIndex(), static_cast<int>(c.program));
        // Read as a float the word is a denormal that would truncate to 0.
        EXPECT_EQ(static_cast<int>(std::bit_cast<float>(program->inputs[0].value)), 0);
    }
}

TEST_F(EmbeddedProject, ScreenFramebufferIsAnUnlinkedSourceWithValueZero)
{
    ASSERT_TRUE(show.loaded) << show.error;
    Node& clear = *show.graph.node(0);
    EXPECT_EQ(clear.inputs[4].source, kScreenSource);
    EXPECT_EQ(clear.inputs[4].value, 0u);
    // A negative index counts from the end of the inputs: with seven inputs, -3 is input 4, the
    // framebuffer. The input is unlinked, so the result points at a word holding its own constant.
    EXPECT_EQ(*clear.resolveInput(-3), 0u);
    // Value 0 alone would not tell the screen from an unset framebuffer; the special source number
    // is what makes this input count as connected.
    EXPECT_TRUE(clear.hasFramebufferSource());
}

TEST_F(EmbeddedProject, EveryStreamIsConsumedToItsEnd)
{
    ASSERT_TRUE(show.loaded) << show.error;
    // The shorts are 30 input counts, 178 sources, 178 pass-throughs, one clip count and 35 track
    // counts, 422 in all. The floats are 58 input constants, 70 clip starts and durations, 183 key
    // times and 432 key values, 743 in all. The other 120 inputs take their word from the int
    // stream.
    EXPECT_EQ(show.info.used, (StreamUse{743, 422, 120, 2061}));
    // These three streams fill their sections exactly, so a project with one more float, short or
    // int no longer fits the fixed layout.
    EXPECT_EQ(pf::kFloatStreamOffset + 4 * show.info.used.floatWords, pf::kFloatStreamEnd);
    EXPECT_EQ(pf::kShortStreamOffset + 2 * show.info.used.shorts, pf::kShortStreamEnd);
    EXPECT_EQ(pf::kIntStreamOffset + 4 * show.info.used.ints, pf::kIntStreamEnd);

    const auto blob = embeddedProjectBlob();
    ASSERT_EQ(blob.size(), 6400u);
    // The byte stream is the one with room to spare: 2061 of its 2080 bytes are used, and the
    // remaining 19 must be zero.
    for (size_t i = pf::kByteStreamOffset + show.info.used.bytes; i < blob.size(); ++i)
        EXPECT_EQ(blob[i], 0) << "byte " << i;
    EXPECT_EQ(blob.size() - pf::kByteStreamOffset - show.info.used.bytes, 19u);

    // The header values the player ignores.
    EXPECT_EQ(blob[0], 1);
    // The bytes are stored with the lowest first. The top one is widened to uint32_t before the
    // shift, because as a signed int a value of 128 or more would be shifted into the sign bit.
    EXPECT_EQ(std::bit_cast<float>(uint32_t(blob[4] | blob[5] << 8 | blob[6] << 16 | uint32_t(blob[7]) << 24)),
              420.0f);
}

TEST_F(EmbeddedProject, ClipsMatchTheClipTable)
{
    ASSERT_TRUE(show.loaded) << show.error;
    const auto& clips = show.clipNode().clips;
    ASSERT_EQ(clips.count(), kClipTable.size());
    uint32_t keys = 0, values = 0;
    for (uint32_t c = 0; c < clips.count(); ++c) {
        EXPECT_EQ(describe(clips[c]), kClipTable[c]) << "clip " << c;
        for (const ClipTrack& t : clips[c].tracks)
            for (const ClipKey& k : t.keys) {
                // The totals catch what the clip table cannot show, since a row lists key counts
                // but not values. By group the keys are 21 camera, 50 fade, 10 overlay, 72 scroll
                // and 30 colour, 183 together.
                ++keys;
                values += k.values.count();
                EXPECT_EQ(k.values.count(), static_cast<uint32_t>(t.componentCount));
            }
    }
    EXPECT_EQ(keys, 183u);
    EXPECT_EQ(values, 432u);
    // -0.0 compares equal to 0.0, so only the sign bit can prove that the stored word came through
    // unchanged.
    for (uint32_t c : {0u, 10u, 27u})
        EXPECT_TRUE(std::signbit(clips[c].start)) << "clip " << c << " starts at -0.0";
}

TEST_F(EmbeddedProject, KeysHoldTheirValuesAndFlags)
{
    ASSERT_TRUE(show.loaded) << show.error;
    const auto& clips = show.clipNode().clips;
    // Arguments are clip, track within the clip, and key within the track. The indices are passed
    // straight to the lists, so they must lie inside the counts of the clip table.
    auto key = [&](uint32_t clip, uint32_t track, uint32_t k) -> const ClipKey& {
        return clips[clip].tracks[track].keys[k];
    };
    // Camera: shot 1's first key carries flags 127; shot 6 repeats shot 0.
    EXPECT_EQ(key(1, 0, 0).time, 1.4867551f);
    // Flags are a signed byte: 127 is its largest value, and the -112 checked further down is the
    // stored byte 0x90.
    EXPECT_EQ(key(1, 0, 0).flags, 127);
    EXPECT_EQ(key(0, 0, 1).values[4], -0.62760836f);
    EXPECT_EQ(key(9, 0, 0).values[9], 52.581367f);
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t j = 0; j < 10; ++j)
            EXPECT_EQ(key(6, 0, k).values[j], key(0, 0, k).values[j]);
    // Fade: the zero is the word 18; flags 51, 51, 51, 0, 0.
    for (uint32_t clip = 10; clip < 20; ++clip) {
        const int8_t flags[5] = {51, 51, 51, 0, 0};
        for (uint32_t k = 0; k < 5; ++k)
            EXPECT_EQ(key(clip, 0, k).flags, flags[k]);
        // Word 18 read as a float is a tiny denormal, not zero, so a comparison with 0.0f would
        // fail. Comparing the bits states exactly what is stored.
        EXPECT_EQ(std::bit_cast<uint32_t>(key(clip, 0, 0).values[0]), 18u);
        EXPECT_EQ(std::bit_cast<uint32_t>(key(clip, 0, 3).values[0]), 18u);
        EXPECT_EQ(key(clip, 0, 1).values[0], 0.875f);
        EXPECT_EQ(key(clip, 0, 0).time, -0.0654726f);
    }
    // Key times count from the start of the clip. Clip 15 starts at 48 and lasts 16, so a key at
    // 16.0 sits on its end, at 64.
    EXPECT_EQ(key(15, 0, 3).time, 16.0f);
    // Scroll: rows differ only at a few keys.
    const float at48[3] = {-6.91f, -6.9010005f, -6.917f};
    const float at75[3] = {-10.012f, -10.0f, -10.093f};
    // The three scroll tracks write outputs 11, 12 and 13. Their values may differ per row, while
    // the times and flags checked here are the same for all three.
    for (uint32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(key(31, row, 10).values[0], at48[row]);
        EXPECT_EQ(key(31, row, 14).values[0], at75[row]);
        EXPECT_EQ(key(31, row, 7).time, 33.843414f);
        EXPECT_EQ(key(31, row, 7).flags, 61);
        EXPECT_EQ(key(31, row, 17).flags, 115);
    }
    // Colours: the fog track and the line track share times and flags.
    EXPECT_EQ(key(34, 0, 6).time, 45.0f);
    EXPECT_EQ(key(34, 1, 6).flags, -112);
    EXPECT_EQ(key(34, 1, 7).time, 49.477364f);
    EXPECT_EQ(key(34, 0, 4).values[1], 0.17435218f);
    EXPECT_EQ(key(34, 1, 4).values[0], 0.081799194f);
}

TEST_F(EmbeddedProject, TextNodesGetTheirStringsInOrder)
{
    ASSERT_TRUE(show.loaded) << show.error;
    ASSERT_EQ(show.info.texts.size(), 3u);
    EXPECT_EQ(show.info.texts[0].first, 10);
    EXPECT_EQ(show.info.texts[1].first, 15);
    EXPECT_EQ(show.info.texts[2].first, 16);
    // The strings stay inside the blob, back to back.
    const auto blob = embeddedProjectBlob();
    const char* begin = reinterpret_cast<const char*>(blob.data());
    EXPECT_GE(show.info.texts[0].second, begin + pf::kByteStreamOffset);
    // Each string takes its length plus one NUL: 433 characters put the second string 434 bytes
    // on, and 443 put the third another 444 bytes on.
    EXPECT_EQ(show.info.texts[1].second, show.info.texts[0].second + 434);
    EXPECT_EQ(show.info.texts[2].second, show.info.texts[1].second + 444);
}

// ------------------------------------------------------------ written blobs

NodeDesc nodeOf(NodeKind kind, std::vector<InputDesc> inputs, std::vector<OutputDesc> outputs)
{
    // Fills in only the kind, inputs and outputs. Text and clips keep their defaults, and a test
    // that needs them sets them on the returned description.
    NodeDesc n;
    n.kind = static_cast<int32_t>(kind);
    n.inputs = std::move(inputs);
    n.outputs = std::move(outputs);
    return n;
}
constexpr int32_t kF = static_cast<int32_t>(ParamType::Float);
constexpr int32_t kI = static_cast<int32_t>(ParamType::Int);
constexpr int32_t kFb = static_cast<int32_t>(ParamType::Framebuffer);
constexpr int32_t kProg = static_cast<int32_t>(ParamType::Program);

// A TextNode with its ten inputs (constants: seven floats, the framebuffer,
// its size) and an empty string.
NodeDesc textNode()
{
    std::vector<InputDesc> inputs(7, InputDesc{kF, -1, 0});
    inputs.insert(inputs.end(), {{kFb, -1, 0}, {kI, -1, 0}, {kI, -1, 0}});
    return nodeOf(NodeKind::Text, inputs, {});
}

// Writes a project and loads the result at once, keeping both stream counts so that a test can
// compare writer and reader. The blob is a member because info.texts holds pointers into it; it
// has to live as long as they are read.
struct Written {
    explicit Written(const ProjectDesc& project)
    {
        registerAnimationOperators();
        std::string writeError;
        // This is EXPECT and not ASSERT because a fatal assertion returns from the function, which
        // GoogleTest does not support in a constructor. Loading therefore runs even after a failed
        // write, and the test checks loaded.
        EXPECT_TRUE(writeProjectBlob(project, blob, &written, &writeError)) << writeError;
        loaded = LoadProject(graph, blob, &error, {}, &info);
    }
    std::vector<uint8_t> blob;
    StreamUse written;
    NodeGraph graph;
    ProjectLoadInfo info;
    std::string error;
    bool loaded = false;
};

TEST(WrittenProject, EachNodeConsumesExactlyItsEntries)
{
    struct Case {
        std::string name;
        NodeDesc node;
        StreamUse expected;  // floats, shorts, ints, bytes
    };
    NodeDesc text = textNode();
    NodeDesc clipless = nodeOf(NodeKind::Clip, {{kF, -1, 0}, {kF, -1, 0}}, {{kF, -1}, {kF, -1}, {kF, -1}});
    const Case cases[] = {
        // No inputs: no types, sources or pass-throughs; just kind and output count/type.
        {"time", nodeOf(NodeKind::Time, {}, {{kF, -1}}), {0, 1, 0, 3}},
        // A ClipNode without clips reads one short (the clip count) in the clip step.
        {"clip_without_clips", clipless, {2, 1 + 2 + 2 + 1, 0, 2 + 2 + 3}},
        // An empty string is a lone NUL after the ten inputs' entries (the
        // framebuffer's word from the float stream, the size's from the int stream).
        {"empty_text", text, {8, 1 + 10 + 10, 2, 1 + 1 + 10 + 1}},
        // The screen input: unlinked with a source other than -1 takes its
        // value from the int stream, and so do the int constants; the program
        // word goes to the float stream.
        {"screen_pass",
         nodeOf(NodeKind::Pass, {{kProg, -1, 18}, {kFb, kScreenSource, 0}, {kI, -1, 5}, {kI, -1, 5}}, {{kFb, 1}}),
         {1, 1 + 4 + 4, 3, 2 + 4 + 1}},
    };
    for (const Case& c : cases) {
        ProjectDesc project;
        project.nodes = {c.node};
        Written w(project);
        ASSERT_TRUE(w.loaded) << c.name << ": " << w.error;
        EXPECT_EQ(w.info.used, c.expected) << c.name;
        EXPECT_EQ(w.info.used, w.written) << c.name;
    }
}

TEST(WrittenProject, PassThroughEntriesFollowTheInputCount)
{
    ProjectDesc project;
    // Two inputs, three outputs: the third output keeps -1.
    project.nodes = {nodeOf(NodeKind::Multiply, {{kF, -1, 0}, {kF, -1, 0}}, {{kF, 1}, {kF, 0}, {kF, -1}})};
    // Three inputs, one output: the entries for outputs 1 and 2 are still written.
    project.nodes.push_back(nodeOf(NodeKind::Group, {{kF, -1, 0}, {kF, -1, 0}, {kF, -1, 0}}, {{kF, -1}}));
    Written w(project);
    ASSERT_TRUE(w.loaded) << w.error;
    const Node& a = *w.graph.node(0);
    EXPECT_EQ(a.outputs[0].passThrough, 1);
    EXPECT_EQ(a.outputs[1].passThrough, 0);
    EXPECT_EQ(a.outputs[2].passThrough, -1);
    // Two input counts, then five sources and five pass-throughs, since the nodes have 2 + 3
    // inputs. The number of outputs does not enter into it.
    EXPECT_EQ(w.info.used.shorts, 2u + 5u + 5u);
}

TEST(WrittenProject, EmptyTextPointsAtItsNul)
{
    ProjectDesc project;
    project.nodes = {textNode(), textNode()};
    project.nodes[1].text = "hi";
    Written w(project);
    ASSERT_TRUE(w.loaded) << w.error;
    ASSERT_EQ(w.info.texts.size(), 2u);
    // An empty string still takes up one byte, so the pointer is valid and the next string starts
    // exactly one byte later.
    EXPECT_EQ(*w.info.texts[0].second, '\0');
    EXPECT_STREQ(w.info.texts[1].second, "hi");
    EXPECT_EQ(w.info.texts[1].second, w.info.texts[0].second + 1);
}

TEST(WrittenProject, NonPositiveKeyCountsAppendNoKeys)
{
    ProjectDesc project;
    NodeDesc clip = nodeOf(NodeKind::Clip, {{kF, -1, 0}, {kF, -1, 0}}, {{kF, -1}});
    // The single track has no keys, which leaves its key count as the last byte the loader reads:
    // no flags and no strings come after it.
    clip.clips.push_back({0, std::bit_cast<uint32_t>(1.0f), 1, 0, {{0, 1, {}}}});
    project.nodes = {clip};
    Written w(project);
    ASSERT_TRUE(w.loaded) << w.error;
    // Patch the key count byte (last byte before any key data) to -3.
    std::vector<uint8_t> blob = w.blob;
    const size_t keyCount = pf::kByteStreamOffset + w.info.used.bytes - 1;
    // Confirms that the computed position holds the zero key count before it is overwritten. A
    // change in the byte order would otherwise make the test patch some other field.
    ASSERT_EQ(blob[keyCount], 0);
    // Stored as byte 253 and read back as -3. The load has to succeed with an empty key list, so a
    // negative count is treated like zero here, unlike negative clip or track counts, which are
    // refused.
    blob[keyCount] = static_cast<uint8_t>(-3);
    NodeGraph graph;
    std::string error;
    ASSERT_TRUE(LoadProject(graph, blob, &error)) << error;
    const auto& clips = dynamic_cast<ClipNode*>(graph.node(0))->clips;
    EXPECT_EQ(clips[0].tracks[0].keys.count(), 0u);
}

// A clip node built as a plain Node has nowhere to keep clips, yet their entries must still be
// read from every stream they use. The text node after it is the probe: its string lies behind the
// clip data and comes out as "after" only if the position is right.
TEST(WrittenProject, ClipsOfAnUnregisteredClipKindAreReadAndDropped)
{
    ProjectDesc project;
    NodeDesc clip = nodeOf(NodeKind::Clip, {{kF, -1, 0}, {kF, -1, 0}}, {{kF, -1}});
    clip.clips.push_back({0, 0, 1, 0, {{0, 1, {{0, 0, {0}}}}}});
    project.nodes = {clip, textNode()};
    project.nodes[1].text = "after";
    std::vector<uint8_t> blob;
    ASSERT_TRUE(writeProjectBlob(project, blob, nullptr, nullptr));

    registerNodeFactory(NodeKind::Clip, makeNode<Node>);
    NodeGraph graph;
    ProjectLoadInfo info;
    std::string error;
    const bool ok = LoadProject(graph, blob, &error, {}, &info);
    // The factory table outlives this test, so the animation operators are put back before the
    // assertion, which would leave the function on failure and let later tests run with the plain
    // node.
    registerAnimationOperators();
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(dynamic_cast<ClipNode*>(graph.node(0)), nullptr);
    ASSERT_EQ(info.texts.size(), 1u);
    EXPECT_STREQ(info.texts[0].second, "after");
}

// Each kind's operator reads its leading inputs by position and its
// framebuffer, width and height as the last three, and writes its leading
// outputs: a node with fewer slots is refused, one with exactly as many loads.
// Each input is of the type the kind reads there (a pass's parameters and a
// group's inputs, which take any, as ints here).
struct KindSlotsCase {
    NodeKind kind;
    std::vector<int32_t> inputs;  // their types
    int outputs;
};
const int32_t kTex = static_cast<int32_t>(ParamType::Texture);
const KindSlotsCase kKindSlotsCases[] = {
    {NodeKind::Pyramid, {kProg, kI, kI, kTex}, 1},
    {NodeKind::Add, {kF, kF}, 1},
    {NodeKind::Clear, {kF, kF, kF, kI, kFb, kI, kI}, 0},
    {NodeKind::Group, {}, 0},
    {NodeKind::Target, {kI, kI, kI, kI}, 3},
    {NodeKind::Pass, {kProg, kFb, kI, kI}, 0},
    {NodeKind::TargetPass, {kProg, kI, kI}, 0},
    {NodeKind::Text, {kF, kF, kF, kF, kF, kF, kF, kFb, kI, kI}, 0},
    {NodeKind::Attachment, {kI, kFb, kI, kI}, 1},
    {NodeKind::Multiply, {kF, kF}, 1},
    {NodeKind::Time, {}, 1},
    {NodeKind::Clip, {kF, kF}, 0},
};

bool loadOne(NodeKind kind, const std::vector<int32_t>& inputs, int outputs, std::string* error,
             int32_t outputType = kI)
{
    ProjectDesc project;
    std::vector<InputDesc> in;
    for (int32_t type : inputs)
        in.push_back({type, -1, 0});
    project.nodes = {nodeOf(kind, in, std::vector<OutputDesc>(size_t(outputs), OutputDesc{outputType, -1}))};
    std::vector<uint8_t> blob;
    EXPECT_TRUE(writeProjectBlob(project, blob, nullptr, nullptr));
    NodeGraph graph;
    return LoadProject(graph, blob, error);
}

TEST(WrittenProject, EachKindNeedsTheSlotsItsOperatorUses)
{
    for (const KindSlotsCase& c : kKindSlotsCases) {
        const std::string name = nodeKindName(static_cast<int32_t>(c.kind));
        const int count = static_cast<int>(c.inputs.size());
        std::string error;
        EXPECT_TRUE(loadOne(c.kind, c.inputs, c.outputs, &error)) << name << ": " << error;
        if (count > 0) {
            EXPECT_FALSE(loadOne(c.kind, {c.inputs.begin(), c.inputs.end() - 1}, c.outputs, &error)) << name;
            EXPECT_NE(error.find("node 0 (" + name + ") has " + std::to_string(count - 1) + " inputs, fewer than the " +
                                 std::to_string(count)),
                      std::string::npos)
                << error;
        }
        if (c.outputs > 0) {
            EXPECT_FALSE(loadOne(c.kind, c.inputs, c.outputs - 1, &error)) << name;
            EXPECT_NE(error.find("outputs, fewer than the " + std::to_string(c.outputs)), std::string::npos) << error;
        }
    }
    // A group copies input j to output j, so it needs an input per output.
    std::string error;
    EXPECT_TRUE(loadOne(NodeKind::Group, {kI, kI, kI}, 3, &error)) << error;
    EXPECT_FALSE(loadOne(NodeKind::Group, {kI, kI}, 3, &error));
    EXPECT_NE(error.find("3 outputs but only 2 inputs"), std::string::npos) << error;
}

// An input of another type than the kind reads there is refused with the
// node, the input and both types: every typed input of every kind, given an
// int (or, where an int is read, a float); a group's input of another type
// than the output it is copied to, too. The slots that take any type take
// any: a pass's parameter, a clear's and a text's extra inputs.
TEST(WrittenProject, EachInputIsOfTheTypeItsKindReads)
{
    const auto name = [](int32_t type) { return std::string(paramTypeName(type)); };
    for (const KindSlotsCase& c : kKindSlotsCases) {
        const std::string kind = nodeKindName(static_cast<int32_t>(c.kind));
        for (size_t j = 0; j < c.inputs.size(); ++j) {
            std::vector<int32_t> inputs = c.inputs;
            inputs[j] = c.inputs[j] == kI ? kF : kI;
            std::string error;
            EXPECT_FALSE(loadOne(c.kind, inputs, c.outputs, &error)) << kind << " input " << j;
            EXPECT_EQ("node 0 (" + kind + ") input " + std::to_string(j) + " is of type " + name(inputs[j]) +
                          ", but its kind reads " + name(c.inputs[j]) + " there",
                      error);
        }
    }
    std::string error;
    EXPECT_FALSE(loadOne(NodeKind::Group, {kF, kTex}, 2, &error, kF));
    EXPECT_EQ("node 0 (GroupNode) input 1 is of type texture, but the output 1 it is copied to is of type float", error);
    EXPECT_TRUE(loadOne(NodeKind::Group, {kF, kF, kTex}, 2, &error, kF)) << "an input past the outputs: " << error;
    EXPECT_TRUE(loadOne(NodeKind::Pass, {kProg, kTex, kF, kI, kFb, kI, kI}, 0, &error)) << error;
    EXPECT_TRUE(loadOne(NodeKind::Clear, {kF, kF, kF, kI, kTex, kFb, kI, kI}, 0, &error)) << error;
    EXPECT_TRUE(loadOne(NodeKind::Text, {kF, kF, kF, kF, kF, kF, kF, kFb, kI, kI, kTex}, 0, &error)) << error;
}

TEST(WrittenProject, WriterRefusesWhatCannotBeStored)
{
    struct Case {
        std::string name;
        std::function<void(ProjectDesc&)> change;
    };
    // Each change exceeds one limit of the stored form: a track of two components whose key has
    // one value, a pass-through from input 0 of a node without inputs, 200 outputs against a
    // signed byte's 127, text on a node kind that has none, and 40000 inputs against a signed
    // short's 32767.
    const Case cases[] = {
        {"key without all its values",
         [](ProjectDesc& p) {
             NodeDesc clip = nodeOf(NodeKind::Clip, {}, {});
             clip.clips.push_back({0, 0, 1, 0, {{0, 2, {{0, 0, {0}}}}}});
             p.nodes.push_back(clip);
         }},
        {"pass-through beyond the inputs",
         [](ProjectDesc& p) { p.nodes.push_back(nodeOf(NodeKind::Group, {}, {{kF, 0}})); }},
        {"output count beyond a byte",
         [](ProjectDesc& p) {
             p.nodes.push_back(nodeOf(NodeKind::Group, {}, std::vector<OutputDesc>(200, OutputDesc{kF, -1})));
         }},
        {"text on a group", [](ProjectDesc& p) {
             p.nodes.push_back(nodeOf(NodeKind::Group, {}, {}));
             p.nodes.back().text = "x";
         }},
        {"an input count beyond a short", [](ProjectDesc& p) {
             p.nodes.push_back(nodeOf(NodeKind::Group, std::vector<InputDesc>(40000, InputDesc{kF, -1, 0}), {}));
         }},
    };
    for (const Case& c : cases) {
        ProjectDesc project;
        c.change(project);
        std::vector<uint8_t> blob;
        std::string error;
        EXPECT_FALSE(writeProjectBlob(project, blob, nullptr, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Declared early because the next test patches words of a table, while the definition stands with
// the other helpers for corrupting blobs.
void putInt(std::vector<uint8_t>& b, size_t at, int32_t v);

// A show whose streams outgrow the fixed sections (the invitation fills
// three of them) is written in the sized layout and loads as it was; one
// that fits keeps the fixed layout.
TEST(WrittenProject, AShowLargerThanTheFixedSectionsIsWrittenSized)
{
    ProjectDesc project;
    std::vector<InputDesc> inputs;
    for (uint32_t i = 0; i < 800; ++i)
        inputs.push_back({kF, -1, std::bit_cast<uint32_t>(float(i) * 0.5f)});
    project.nodes.push_back(nodeOf(NodeKind::Group, inputs, std::vector<OutputDesc>(100, OutputDesc{kF, -1})));
    project.rootIndex = 0;
    project.endTime = 99.0f;
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(writeProjectBlob(project, blob, nullptr, &error)) << error;
    EXPECT_EQ(2u, blob[0]);
    EXPECT_NE(pf::kBlobSize, blob.size());
    registerAnimationOperators();
    NodeGraph graph;
    ASSERT_TRUE(LoadProject(graph, blob, &error)) << error;
    EXPECT_EQ(99.0f, graph.endTime);
    EXPECT_EQ(0, graph.rootIndex);
    ASSERT_EQ(1, graph.nodeCount());
    EXPECT_EQ(800, graph.node(0)->inputCount);
    EXPECT_EQ(399.5f, graph.node(0)->inputFloat(799));

    // A table out of order or past the end is refused, never read.
    const auto withWord = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = blob;
        putInt(b, at, static_cast<int32_t>(v));
        return b;
    };
    for (const std::vector<uint8_t>& bad : {withWord(pf::kLayoutTableOffset + 20, uint32_t(blob.size() + 1)),
                                            withWord(pf::kLayoutTableOffset + 8, 50),
                                            withWord(pf::kLayoutTableOffset, 8)}) {
        NodeGraph g;
        EXPECT_FALSE(LoadProject(g, bad, &error));
        EXPECT_NE(std::string::npos, error.find("section table is out of order")) << error;
    }

    ProjectDesc small;
    small.nodes.push_back(nodeOf(NodeKind::Group, {}, {}));
    ASSERT_TRUE(writeProjectBlob(small, blob, nullptr, &error)) << error;
    EXPECT_EQ(1u, blob[0]);
    EXPECT_EQ(pf::kBlobSize, blob.size());
}

// ------------------------------------------------------------ bad blobs

void putShort(std::vector<uint8_t>& b, size_t at, int16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    // The low byte comes first. Going through uint16_t keeps the shift free of sign extension: -2
    // is 0xfffe and is stored as fe ff.
    b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
void putInt(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    // Byte i holds bits 8i to 8i + 7, so 1024 is stored as 00 04 00 00.
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Positions inside the embedded blob, from the node table: 30 nodes with 178
// inputs and 93 outputs.
constexpr size_t kNodes = 30, kInputs = 178, kOutputs = 93, kClips = 35;
// Turns an index into the short stream into a byte offset within the blob; byteAt does the same
// for single bytes. Both are valid for the fixed layout, which the embedded blob uses.
constexpr size_t shortAt(size_t index) { return pf::kShortStreamOffset + 2 * index; }
constexpr size_t byteAt(size_t index) { return pf::kByteStreamOffset + index; }
// The short stream is grouped by field, not by node: all input counts, then all sources, and so
// on. A position is therefore the start of its group plus a running index over all nodes.
constexpr size_t kInputCounts = 0;                      // shorts
// Stored sources are one higher than the node they name: writing 31 makes the loader report node
// 30, and 0 stands for no link. Input 4 of node 2 is entry 7 + 4 + 4 = 15, behind the inputs of
// nodes 0 and 1.
constexpr size_t kSources = kNodes;                     // shorts
// There is one entry per input and it is stored one higher too, so 8 means input 7 and 0 means
// none. Node 4's entries start at 22, the inputs of nodes 0 to 3 being 7 + 4 + 7 + 4.
constexpr size_t kPassThroughs = kNodes + kInputs;      // shorts
// 30 + 2 * 178 = 386 shorts come before the clip count. It is followed by 35 track counts, which
// end the stream at 422.
constexpr size_t kClipCount = kNodes + 2 * kInputs;     // short
constexpr size_t kTrackCounts = kClipCount + 1;         // shorts
constexpr size_t kOutputCounts = kNodes;                // bytes
constexpr size_t kInputTypes = 2 * kNodes;              // bytes
// Behind 60 node bytes, 178 input types, 93 output types and two bytes per clip, this is byte 401.
// The 48 tracks store their first outputs here and their component counts 48 bytes later, which is
// the offset some cases add.
constexpr size_t kFirstOutputs = 2 * kNodes + kInputs + kOutputs + 2 * kClips;  // bytes

// One case of the table: a change applied to a copy of the embedded blob, and a piece of the
// message it must cause. The name becomes part of the test name, so it has to be unique and
// limited to letters, digits and underscores.
struct Corruption {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> change;
    std::string message;  // part of the expected error
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as Corruption. It makes a failing case print its name instead of the raw bytes of the
// struct.
void PrintTo(const Corruption& c, std::ostream* os)
{
    *os << c.name;
}

class BadBlob : public ::testing::TestWithParam<Corruption> {
protected:
    // The factory table is shared by the whole process, so each case registers the operators
    // itself and does not depend on which tests ran before it.
    void SetUp() override { registerAnimationOperators(); }
};

TEST_P(BadBlob, IsRejectedWithAClearMessage)
{
    const Corruption& c = GetParam();
    const auto embedded = embeddedProjectBlob();
    // The embedded bytes are shared by all tests, so the change is made to a private copy.
    std::vector<uint8_t> blob(embedded.begin(), embedded.end());
    c.change(blob);
    NodeGraph graph;
    std::string error;
    EXPECT_FALSE(LoadProject(graph, blob, &error));
    // Checking the message matters as much as the refusal: a misplaced patch could be refused for
    // another reason, and a bare failure would hide that the intended rule was never reached.
    EXPECT_NE(error.find(c.message), std::string::npos) << "error: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadBlob,
    ::testing::Values(
        Corruption{"kind_too_large", [](auto& b) { b[byteAt(5)] = 13; }, "node 5 has kind 13, outside 0..12"},
        Corruption{"kind_negative", [](auto& b) { b[byteAt(0)] = 0xff; }, "node 0 has kind -1"},
        Corruption{"input_count_over_1024", [](auto& b) { putShort(b, shortAt(kInputCounts + 14), 1025); },
                   "node 14 has 1025 inputs"},
        Corruption{"input_count_negative", [](auto& b) { putShort(b, shortAt(kInputCounts + 3), -2); },
                   "node 3 has -2 inputs"},
        Corruption{"output_count_negative", [](auto& b) { b[byteAt(kOutputCounts + 18)] = 0xfe; },
                   "node 18 has -2 outputs"},
        // Node 2's input 4 (the 16th input overall) links to node 1.
        Corruption{"link_past_the_nodes", [](auto& b) { putShort(b, shortAt(kSources + 15), 31); },
                   "node 2 input 4 links to node 30, outside the 30 nodes"},
        // Its output index is the tenth int of the int stream.
        Corruption{"linked_output_over_1023", [](auto& b) { putInt(b, pf::kIntStreamOffset + 4 * 9, 1024); },
                   "node 2 input 4 reads output 1024 of node 1"},
        // What the readable form cannot hold is refused here too: one set of
        // rules for both.
        Corruption{"linked_output_past_the_sources_outputs", [](auto& b) { putInt(b, pf::kIntStreamOffset + 4 * 9, 5); },
                   "node 2 input 4 reads output 5 of node 1, which has 3 outputs"},
        // Node 4's input 1 (the 24th input), a pass's parameter, which takes any type.
        Corruption{"link_of_another_type", [](auto& b) { b[byteAt(kInputTypes + 23)] = 1; },
                   "node 4 input 1 is of type float but output 0 of node 3 is of type texture"},
        Corruption{"root_past_the_nodes", [](auto& b) { putShort(b, pf::kRootOffset, 30); },
                   "the root is node 30, outside the 30 nodes"},
        Corruption{"root_below_minus_one", [](auto& b) { putShort(b, pf::kRootOffset, -2); },
                   "the root is node -2"},
        // Node 4 (a pass) has 9 inputs and 3 outputs; its fourth entry is stored 0.
        Corruption{"pass_through_past_the_outputs", [](auto& b) { putShort(b, shortAt(kPassThroughs + 22 + 3), 1); },
                   "node 4 output 3 passes through input 0, but the node has 3 outputs"},
        // The first track (the camera's ten outputs) made a hundred wide.
        Corruption{"track_past_the_outputs", [](auto& b) { b[byteAt(kFirstOutputs + 48)] = 100; },
                   "has a track writing outputs 0..99 but the node has"},
        Corruption{"linked_output_negative", [](auto& b) { putInt(b, pf::kIntStreamOffset + 4 * 9, -1); },
                   "reads output -1"},
        Corruption{"pass_through_past_the_inputs", [](auto& b) { putShort(b, shortAt(kPassThroughs), 8); },
                   "node 0 output 0 passes through input 7"},
        Corruption{"pass_through_negative", [](auto& b) { putShort(b, shortAt(kPassThroughs), -1); },
                   "passes through input -2"},
        // Short nodes: the clear of the screen, node 3's attachment lookup,
        // node 4's pass, row 1's text, the scene target's outputs, the camera group.
        Corruption{"clear_with_two_inputs", [](auto& b) { putShort(b, shortAt(kInputCounts + 0), 2); },
                   "node 0 (ClearNode) has 2 inputs, fewer than the 7 its kind reads"},
        Corruption{"attachment_with_two_inputs", [](auto& b) { putShort(b, shortAt(kInputCounts + 3), 2); },
                   "node 3 (AttachmentNode) has 2 inputs, fewer than the 4"},
        Corruption{"pass_with_three_inputs", [](auto& b) { putShort(b, shortAt(kInputCounts + 4), 3); },
                   "node 4 (PassNode) has 3 inputs, fewer than the 4"},
        Corruption{"text_with_nine_inputs", [](auto& b) { putShort(b, shortAt(kInputCounts + 10), 9); },
                   "node 10 (TextNode) has 9 inputs, fewer than the 10"},
        Corruption{"target_with_two_outputs", [](auto& b) { b[byteAt(kOutputCounts + 1)] = 2; },
                   "node 1 (TargetNode) has 2 outputs, fewer than the 3 its kind writes"},
        Corruption{"group_with_an_output_too_many", [](auto& b) { b[byteAt(kOutputCounts + 7)] = 11; },
                   "node 7 (GroupNode) has 11 outputs but only 10 inputs"},
        Corruption{"node_count_negative", [](auto& b) { putShort(b, pf::kNodeCountOffset, -1); },
                   "negative node count"},
        Corruption{"node_count_past_the_byte_stream", [](auto& b) { putShort(b, pf::kNodeCountOffset, 30000); },
                   "exceeds the byte stream"},
        // 400 clips need 800 float words for their starts and durations.
        Corruption{"clips_past_the_float_stream", [](auto& b) { putShort(b, shortAt(kClipCount), 400); },
                   "more than the float stream holds"},
        Corruption{"clip_count_negative", [](auto& b) { putShort(b, shortAt(kClipCount), -1); }, "-1 clips"},
        Corruption{"track_count_negative", [](auto& b) { putShort(b, shortAt(kTrackCounts + 3), -1); },
                   "-1 tracks"},
        Corruption{"track_count_past_the_byte_stream", [](auto& b) { putShort(b, shortAt(kTrackCounts), 30000); },
                   "more than the byte stream holds"},
        Corruption{"first_output_negative", [](auto& b) { b[byteAt(kFirstOutputs)] = 0xff; },
                   "first output -1"},
        Corruption{"component_count_negative", [](auto& b) { b[byteAt(kFirstOutputs + 48)] = 0xff; },
                   "-1 components"},
        // 100 clips need 100 track counts; 35 shorts are left.
        Corruption{"short_stream_overrun", [](auto& b) { putShort(b, shortAt(kClipCount), 100); },
                   "the short stream ends before the track counts are complete"},
        // The last input (node 29's constant 0.5) linked (to the time, node 19)
        // reads its output index as one int too many.
        Corruption{"int_stream_overrun", [](auto& b) { putShort(b, shortAt(kSources + kInputs - 1), 20); },
                   "the int stream ends before the input values"},
        // The last string loses its NUL when the blob is cut short.
        Corruption{"text_past_the_end", [](auto& b) { b.resize(pf::kByteStreamOffset + 2000); },
                   "node 16 (TextNode) has a string that runs past the end"},
        Corruption{"shorter_than_the_header", [](auto& b) { b.resize(4000); }, "too short"}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return info.param.name; });

TEST(LoadProject, RefusesAGraphThatAlreadyHoldsNodes)
{
    NodeGraph graph;
    graph.append(createNode(static_cast<int32_t>(NodeKind::Group)));
    std::string error;
    EXPECT_FALSE(LoadProject(graph, embeddedProjectBlob(), &error));
    EXPECT_NE(error.find("already holds nodes"), std::string::npos) << error;
}

TEST(LoadProject, CreatesTheOutlineFontAfterTheClipsAndBeforeTheStrings)
{
    registerAnimationOperators();
    NodeGraph graph;
    int calls = 0;
    uint32_t clipsAtCall = 0;
    // The callback looks into the half-loaded graph. Finding all 35 clips on node 18 shows that
    // the clip step has finished by then; the cast is dereferenced unchecked, which relies on the
    // operators being registered above.
    auto font = [&](std::string*) {
        ++calls;
        clipsAtCall = dynamic_cast<ClipNode*>(graph.node(18))->clips.count();
        return true;
    };
    ProjectLoadInfo info;
    std::string error;
    ASSERT_TRUE(LoadProject(graph, embeddedProjectBlob(), &error, font, &info)) << error;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clipsAtCall, 35u);
}

TEST(LoadProject, AFailingFontStopsLoadingWithItsMessage)
{
    registerAnimationOperators();
    NodeGraph graph;
    ProjectLoadInfo info;
    std::string error;
    auto font = [](std::string* e) {
        *e = "FONT: no outline face";
        return false;
    };
    EXPECT_FALSE(LoadProject(graph, embeddedProjectBlob(), &error, font, &info));
    // The callback's text must come through unaltered, without a prefix from the loader.
    EXPECT_EQ(error, "FONT: no outline face");
    // Strings are recorded after the font step, so a load that stops there leaves the list empty.
    EXPECT_TRUE(info.texts.empty());
}

}  // namespace
