// The invitation's sizes moved to a render scale at load time: every target,
// pass, pyramid and clear size constant, and nothing else.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "invitation_fixture.h"
#include "project/render_scale.h"

namespace {

// Every unlinked int input of the loaded graph, by (node, input).
std::map<std::pair<int, int>, int32_t> intConstants(NodeGraph& graph)
{
    std::map<std::pair<int, int>, int32_t> all;
    for (int32_t n = 0; n < graph.nodeCount(); ++n)
        for (int i = 0; i < graph.node(n)->inputCount; ++i) {
            const NodeInput& in = graph.node(n)->inputs[static_cast<size_t>(i)];
            if (in.source < 0 && in.type == static_cast<int32_t>(ParamType::Int))
                all[{n, i}] = wordToInt(in.value);
        }
    return all;
}

TEST(ProjectRenderScale, ScalesTheSizesOfTargetsPyramidsAndClearsOnly)
{
    LoadedInvitation authored;
    LoadedInvitation scaled;
    ASSERT_TRUE(authored.loaded && scaled.loaded) << authored.error;
    // Nodes 1 and 8 (targets), 6 and 12 (pyramids), 14 (the grade's target
    // pass), 0 (the screen's clear): two sizes each.
    EXPECT_EQ(12, scaleProjectSizes(scaled.graph, RenderSize{960, 405}));

    const auto before = intConstants(authored.graph);
    const auto after = intConstants(scaled.graph);
    ASSERT_EQ(before.size(), after.size());
    const std::map<std::pair<int, int>, int32_t> moved = {
        {{1, 0}, 960}, {{1, 1}, 405}, {{8, 0}, 960}, {{8, 1}, 405}, {{6, 1}, 960}, {{6, 2}, 405},
        {{12, 1}, 960}, {{12, 2}, 405}, {{14, 1}, 960}, {{14, 2}, 405}, {{0, 5}, 960}, {{0, 6}, 405}};
    for (const auto& [where, value] : before) {
        const auto it = moved.find(where);
        EXPECT_EQ(it == moved.end() ? value : it->second, after.at(where))
            << "node " << where.first << " input " << where.second;
    }
    // Linked inputs keep their output index, floats and programs their words.
    for (int32_t n = 0; n < authored.graph.nodeCount(); ++n)
        for (int i = 0; i < authored.graph.node(n)->inputCount; ++i) {
            const NodeInput& a = authored.graph.node(n)->inputs[static_cast<size_t>(i)];
            if (a.source < 0 && a.type == static_cast<int32_t>(ParamType::Int))
                continue;
            EXPECT_EQ(a.value, scaled.graph.node(n)->inputs[static_cast<size_t>(i)].value)
                << "node " << n << " input " << i;
        }
}

TEST(ProjectRenderScale, AuthoredSizeChangesNothing)
{
    LoadedInvitation show;
    ASSERT_TRUE(show.loaded) << show.error;
    const auto before = intConstants(show.graph);
    EXPECT_EQ(0, scaleProjectSizes(show.graph, RenderSize{}));
    EXPECT_EQ(before, intConstants(show.graph));
}

}  // namespace
