// What the start-up warms up for the invitation, and how the progress bar
// spreads the programs and the warm-up draws over its 42 units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/operators.h"
#include "render/operators.h"
#include "render/program_warmup.h"
#include "show/progress_units.h"

namespace {

using B = WarmUpBinding;

TEST(ProgramWarmUp, TheInvitationWarmsUpEveryDrawItMakes)
{
    registerDrawingOperators();
    registerProjectOperators();
    NodeGraph graph;
    std::string error;
    ASSERT_TRUE(LoadProject(graph, embeddedProjectBlob(), &error)) << error;

    const std::vector<WarmUpDraw> want = {
        {kFixedFunction, {}, false},                     // the three text rows
        {17, {B::PlainTexture}, false},                  // both pyramids' first pass (a target's texture)
        {17, {B::PyramidTexture}, false},                // ... and every later pass (their own levels)
        {18, {B::PlainTexture, B::PyramidTexture}, false},  // the scene's bloom, into the scene target
        {18, {B::PlainTexture, B::PyramidTexture}, true},   // the root: graded scene and text glow on the screen
        {28, {B::PlainTexture}, false},                  // the grade
        {33, {}, false},                                 // the scene
    };
    EXPECT_EQ(want, warmUpDrawsFor(graph));
}

TEST(ProgramWarmUp, ProgressUnitsRiseFromEmptyToFortyOne)
{
    // One step per program alone: step i fills i units, as before warm-up.
    for (int i = 0; i < kProgressUnits; ++i)
        EXPECT_EQ(i, progressUnit(i, kProgressUnits));
    // 42 programs and 7 warm-up draws: the bar rises, never skips back, and
    // ends at 41 of 42.
    const int steps = kProgressUnits + 7;
    int previous = -1;
    for (int s = 0; s < steps; ++s) {
        const int unit = progressUnit(s, steps);
        EXPECT_GE(unit, previous) << s;
        EXPECT_LE(unit, previous + 1) << s;
        previous = unit;
    }
    EXPECT_EQ(0, progressUnit(0, steps));
    EXPECT_EQ(kProgressUnits - 1, progressUnit(steps - 1, steps));
}

}  // namespace
