// The program table: stage files per program, the groups and binding units
// of the programs the show and its neighbours use, and the table's totals.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/program_table.h"

namespace {

const ShaderProgramTable& t = shaderProgramTable;

TEST(ProgramTable, StagesNameTheirFilesProgramByProgram)
{
    struct Case {
        int program;
        std::vector<std::pair<GLenum, std::string>> stages;
    };
    // One or more programs of each stage layout. Program 7 takes its fragment stage from
    // program06.frag, so a file's name cannot be worked out from the program's number.
    const Case cases[] = {
        {0, {{GL_VERTEX_SHADER, "program00.vert"}, {GL_GEOMETRY_SHADER, "program00.geom"}, {GL_FRAGMENT_SHADER, "program00.frag"}}},
        {3, {{GL_COMPUTE_SHADER, "program03.comp"}}},
        {5, {{GL_VERTEX_SHADER, "program05.vert"}, {GL_TESS_CONTROL_SHADER, "program05.tesc"},
             {GL_TESS_EVALUATION_SHADER, "program05.tese"}, {GL_FRAGMENT_SHADER, "program05.frag"}}},
        {7, {{GL_VERTEX_SHADER, "program07.vert"}, {GL_GEOMETRY_SHADER, "program07.geom"}, {GL_FRAGMENT_SHADER, "program06.frag"}}},
        {8, {{GL_VERTEX_SHADER, "fullscreen.vert"}, {GL_FRAGMENT_SHADER, "program08.frag"}}},
        {33, {{GL_VERTEX_SHADER, "fullscreen.vert"}, {GL_FRAGMENT_SHADER, "program33.frag"}}},
        {41, {{GL_VERTEX_SHADER, "fullscreen.vert"}, {GL_FRAGMENT_SHADER, "program41.frag"}}},
    };
    for (const Case& c : cases) {
        auto stages = t.programStages(c.program);
        // An ASSERT, because the loop below indexes the expected stages by the table's count.
        ASSERT_EQ(c.stages.size(), stages.size()) << c.program;
        for (size_t s = 0; s < stages.size(); ++s) {
            EXPECT_EQ(c.stages[s].first, stages[s].type) << c.program;
            EXPECT_EQ(c.stages[s].second, stages[s].file) << c.program;
        }
    }
    // The programs' stages lie one after another in one list, so the last program's start plus its
    // count must be the list's length.
    EXPECT_EQ(kStageEntryCount, t.stageStart(41) + t.stageCount[41]);
}

TEST(ProgramTable, EveryFullscreenProgramHasTheSharedVertexStageAndItsOwnFragment)
{
    // A set keeps each name once, so a fragment file used by two programs would make the count
    // below too small.
    std::set<std::string> fragments;
    for (int p = 8; p < kProgramCount; ++p) {
        auto stages = t.programStages(p);
        ASSERT_EQ(2u, stages.size()) << p;
        EXPECT_STREQ("fullscreen.vert", stages[0].file);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAGMENT_SHADER), stages[1].type);
        fragments.insert(stages[1].file);
    }
    // Programs 8 to 41 are 34 programs, each with a fragment file of its own.
    EXPECT_EQ(34u, fragments.size());
}

TEST(ProgramTable, GroupsAndBindingsOfTheShowsPrograms)
{
    using G = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        int program;
        G groups;
        std::vector<int32_t> bindings;
    };
    // Groups are pairs of location and component count, in the table's order and not sorted.
    // Bindings may repeat, as in program 1's 0, 1, 0.
    const Case cases[] = {
        {17, {}, {0}},
        {18, {{202, 1}, {203, 1}, {204, 1}}, {0, 1}},
        {28, {{900, 3}, {901, 3}, {902, 3}, {903, 1}, {904, 1}, {905, 1}, {992, 1}, {993, 1}, {994, 1},
              {929, 3}, {930, 3}, {931, 1}, {932, 1}, {809, 1}, {807, 1}, {808, 1}}, {0}},
        // Location 6 (fogColor) before location 5 (lineColor).
        {33, {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {6, 3}, {5, 3}, {101, 1}}, {}},
        {1, {{200, 1}, {201, 1}}, {0, 1, 0}},
        {31, {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {11, 1}, {53, 1}, {50, 3}, {51, 1}, {35, 1}, {1010, 1}, {1011, 1},
              {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}}, {0, 1, 2, 5}},
        {41, {{200, 2}, {202, 1}, {207, 1}, {201, 2}, {203, 1}, {208, 1}, {204, 4}, {205, 4}, {209, 2}, {206, 1}}, {0}},
    };
    for (const Case& c : cases) {
        G groups;
        for (const UniformGroup& g : t.programGroups(c.program))
            groups.emplace_back(g.location, g.components);
        // Comparing whole vectors checks order and length as well as contents, so two swapped
        // groups fail.
        EXPECT_EQ(c.groups, groups) << c.program;
        auto b = t.programBindings(c.program);
        EXPECT_EQ(c.bindings, std::vector<int32_t>(b.begin(), b.end())) << c.program;
    }
    // The second argument is a position in the program's groups, counted from 0, and not a
    // location: position 4 holds location 6, and position 5 holds location 5.
    EXPECT_EQ(6, uniformGroup(33, 4).location);
    EXPECT_EQ(5, uniformGroup(33, 5).location);
}

TEST(ProgramTable, TotalsAndLargestPrograms)
{
    // The totals catch a change in programs that the cases above do not list. Of the 85 stages, 68
    // belong to the 34 fullscreen programs, which leaves 17 for programs 0 to 7.
    int32_t groups = 0, bindings = 0, stages = 0;
    for (int p = 0; p < kProgramCount; ++p) {
        groups += t.uniformGroupCount[p];
        bindings += t.bindingCount[p];
        stages += t.stageCount[p];
    }
    EXPECT_EQ(363, groups);
    EXPECT_EQ(76, bindings);
    EXPECT_EQ(85, stages);
    EXPECT_EQ(66, t.uniformGroupCount[38]);
    EXPECT_EQ(98, t.uniformGroupCount[40]);
    // The first location is higher than the last, so code must not take a program's groups as
    // sorted by location.
    EXPECT_EQ(605, t.programGroups(40).front().location);
    EXPECT_EQ(210, t.programGroups(40).back().location);
    // No group uses a reserved location.
    for (const UniformGroup& g : t.uniformGroups) {
        // The loop runs over the whole table's groups at once, so a new program's groups are
        // covered without a change here.
        EXPECT_NE(kFrameIndexLocation, g.location);
        EXPECT_NE(kPixelSizeLocation, g.location);
        EXPECT_NE(kLevelLocation, g.location);
        EXPECT_NE(kPassLocation, g.location);
    }
}

}  // namespace
