// What the Graph and Node panels show, without ImGui: the layout from the
// links (columns by the longest chain of sources, the root alone last, rows
// in index order, a link back on itself ignored), the colour rule, and the
// words as text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/graph_layout.h"
#include "editor/node_inputs.h"

namespace {

// A node of `kind` whose inputs are linked to `sources` (-1: a constant).
Node* node(NodeKind kind, std::vector<int32_t> sources, ParamType type = ParamType::Float)
{
    Node* n = new Node;
    n->kind = int32_t(kind);
    n->inputCount = int32_t(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        n->inputs[i] = NodeInput{sources[i] < 0 ? -1 : sources[i], 0, int32_t(type)};
    return n;
}

std::vector<std::pair<int, int>> places(const NodeGraph& g)
{
    std::vector<std::pair<int, int>> out;
    for (const GraphPlace& p : layOutGraph(g))
        out.emplace_back(p.column, p.row);
    return out;
}

TEST(GraphLayout, ColumnsFollowTheLongestChainAndTheRootGoesLast)
{
    const struct {
        const char* name;
        std::vector<std::vector<int32_t>> sources;  // per node
        int32_t root;
        std::vector<std::pair<int, int>> places;    // (column, row) per node
    } cases[] = {
        {"a chain", {{}, {0}, {1}}, 2, {{0, 0}, {1, 0}, {2, 0}}},
        // 3 reads 0 and 2, and 2 reads 1 reading 0: the longest chain counts.
        {"a diamond", {{}, {0}, {1}, {0, 2}}, 3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // The root is first by index and reads nothing: still last.
        {"the root first", {{}, {}, {1}}, 0, {{2, 0}, {0, 0}, {1, 0}}},
        // Two sources side by side go down in index order.
        {"rows", {{}, {}, {0, 1}}, 2, {{0, 0}, {0, 1}, {1, 0}}},
        // A node linked to itself, and two linked to each other: the loop is
        // cut where the walk from the lower index meets it again.
        {"loops", {{0}, {2}, {1}}, -1, {{0, 0}, {1, 0}, {0, 1}}},
        // An unused node beside the root's chain.
        {"apart", {{}, {0}, {}}, 1, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeGraph g;
        for (const std::vector<int32_t>& s : c.sources)
            g.append(node(NodeKind::Add, s));
        g.rootIndex = c.root;
        EXPECT_EQ(c.places, places(g));
    }
}

TEST(NodeInputs, ThreeFloatsAreAColourWhereTheNodeSaysSo)
{
    const struct {
        const char* name;
        NodeKind kind;
        std::vector<int32_t> sources;
        ParamType type;
        std::string nodeName;
        std::vector<int> colours;
    } cases[] = {
        {"a clear's colour", NodeKind::Clear, {-1, -1, -1, -1, -1}, ParamType::Float, "", {0}},
        {"a clear with its red linked", NodeKind::Clear, {3, -1, -1, -1}, ParamType::Float, "", {}},
        {"a group named colour", NodeKind::Group, {-1, -1, -1}, ParamType::Float, "text-colour", {0}},
        {"a group named Color", NodeKind::Group, {-1, -1, -1}, ParamType::Float, "Sky-Color", {0}},
        {"a group of another name", NodeKind::Group, {-1, -1, -1}, ParamType::Float, "camera", {}},
        {"a colour group of four", NodeKind::Group, {-1, -1, -1, -1}, ParamType::Float, "colours", {}},
        {"a colour group of ints", NodeKind::Group, {-1, -1, -1}, ParamType::Int, "colour", {}},
        {"a pass's three floats", NodeKind::Pass, {-1, -1, -1}, ParamType::Float, "colour", {}},
        {"too few", NodeKind::Clear, {-1, -1}, ParamType::Float, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Node> n(node(c.kind, c.sources, c.type));
        EXPECT_EQ(c.colours, colourInputs(*n, c.nodeName));
    }
}

TEST(NodeInputs, WordsReadAsTheirType)
{
    const struct {
        ParamType type;
        uint32_t word;
        const char* text;
    } cases[] = {
        {ParamType::Float, floatToWord(0.25f), "0.25"},
        {ParamType::Float, floatToWord(-3.5e-7f), "-3.5e-07"},
        {ParamType::Int, intToWord(-3), "-3"},
        {ParamType::Program, 18, "program 18"},
        {ParamType::Framebuffer, 0, "the screen"},
        {ParamType::Framebuffer, 7, "framebuffer 7"},
        {ParamType::Texture, 4, "texture 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, wordText(int32_t(c.type), c.word));
    EXPECT_EQ("program 18 (fullscreen.vert, program18.frag)", programLabel(18));
    EXPECT_EQ("program 42 (none such)", programLabel(42));
    EXPECT_EQ("program -1 (none such)", programLabel(-1));
}

}  // namespace
