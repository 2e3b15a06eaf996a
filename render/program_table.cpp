/*
 * Holds, as constant data, the shader stages of each program and the places its parameters go to,
 * packed into flat arrays in which the entries of program p follow those of p - 1. A count array,
 * joined by a start array for groups and bindings, marks p's slice of each flat array, and the
 * accessors return that slice as a span. The header's extern declaration gives the constexpr table
 * external linkage, and constexpr lets the static_asserts at the end check it while compiling.
 * Adding a group or unit means raising its program's count, every later start and the total in the
 * header.
 */
#include "render/program_table.h"

#include "project/project_format.h"

// A show file may name exactly the programs this table holds.
static_assert(kProgramCount == project_format::kProgramCount);

// Program by program, as the shader library defines them. Stage entries of
// programs 8-41 begin with the shared fullscreen vertex stage; programs 6 and
// 7 share one fragment stage.
constexpr ShaderProgramTable shaderProgramTable = {
    .stages = {{
        // program 0
        {GL_VERTEX_SHADER, "program00.vert"},
        {GL_GEOMETRY_SHADER, "program00.geom"},
        {GL_FRAGMENT_SHADER, "program00.frag"},
        // program 1
        {GL_COMPUTE_SHADER, "program01.comp"},
        // program 2
        {GL_COMPUTE_SHADER, "program02.comp"},
        // program 3
        {GL_COMPUTE_SHADER, "program03.comp"},
        // program 4
        {GL_COMPUTE_SHADER, "program04.comp"},
        // program 5
        {GL_VERTEX_SHADER, "program05.vert"},
        {GL_TESS_CONTROL_SHADER, "program05.tesc"},
        {GL_TESS_EVALUATION_SHADER, "program05.tese"},
        {GL_FRAGMENT_SHADER, "program05.frag"},
        // program 6
        {GL_VERTEX_SHADER, "program06.vert"},
        {GL_GEOMETRY_SHADER, "program06.geom"},
        {GL_FRAGMENT_SHADER, "program06.frag"},
        // program 7
        {GL_VERTEX_SHADER, "program07.vert"},
        {GL_GEOMETRY_SHADER, "program07.geom"},
        {GL_FRAGMENT_SHADER, "program06.frag"},
        // program 8
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program08.frag"},
        // program 9
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program09.frag"},
        // program 10
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program10.frag"},
        // program 11
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program11.frag"},
        // program 12
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program12.frag"},
        // program 13
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program13.frag"},
        // program 14
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program14.frag"},
        // program 15
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program15.frag"},
        // program 16
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program16.frag"},
        // program 17
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program17.frag"},
        // program 18
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program18.frag"},
        // program 19
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program19.frag"},
        // program 20
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program20.frag"},
        // program 21
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program21.frag"},
        // program 22
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program22.frag"},
        // program 23
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program23.frag"},
        // program 24
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program24.frag"},
        // program 25
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program25.frag"},
        // program 26
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program26.frag"},
        // program 27
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program27.frag"},
        // program 28
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program28.frag"},
        // program 29
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program29.frag"},
        // program 30
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program30.frag"},
        // program 31
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program31.frag"},
        // program 32
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program32.frag"},
        // program 33
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program33.frag"},
        // program 34
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program34.frag"},
        // program 35
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program35.frag"},
        // program 36
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program36.frag"},
        // program 37
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program37.frag"},
        // program 38
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program38.frag"},
        // program 39
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program39.frag"},
        // program 40
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program40.frag"},
        // program 41
        {GL_VERTEX_SHADER, "fullscreen.vert"},
        {GL_FRAGMENT_SHADER, "program41.frag"},
    }},
    .stageCount = {{
        3, 1, 1, 1, 1, 4, 3, 3, 2, 2, 2, 2, 2, 2,
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    }},
    .uniformGroupStart = {{
        0, 1, 3, 3, 11, 11, 16, 25, 35, 36, 37, 37, 39, 43,
        47, 48, 64, 64, 64, 67, 68, 69, 78, 78, 80, 80, 81, 93,
        101, 117, 146, 148, 164, 165, 172, 179, 183, 186, 188, 254, 255, 353,
    }},
    .uniformGroupCount = {{
        1, 2, 0, 8, 0, 5, 9, 10, 1, 1, 0, 2, 4, 4,
        1, 16, 0, 0, 3, 1, 1, 9, 0, 2, 0, 1, 12, 8,
        16, 29, 2, 16, 1, 7, 7, 4, 3, 2, 66, 1, 98, 10,
    }},
    .uniformGroups = {{
        // program 0
        {102, 1},
        // program 1
        {200, 1}, {201, 1},
        // program 3
        {203, 1}, {204, 3}, {205, 1}, {207, 1}, {208, 1}, {620, 3}, {621, 1}, {622, 1},
        // program 5
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {5, 1},
        // program 6
        {1, 3}, {2, 3}, {3, 3}, {10, 1}, {20, 1}, {101, 3}, {106, 1}, {107, 1},
        {112, 3},
        // program 7
        {1, 3}, {2, 3}, {3, 3}, {10, 1}, {199, 1}, {20, 1}, {101, 3}, {106, 1},
        {107, 1}, {112, 3},
        // program 8
        {101, 1},
        // program 9
        {13, 1},
        // program 11
        {200, 1}, {201, 1},
        // program 12
        {9, 1}, {10, 1}, {11, 1}, {12, 1},
        // program 13
        {9, 1}, {10, 1}, {11, 1}, {12, 1},
        // program 14
        {101, 1},
        // program 15
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {820, 1}, {816, 1}, {814, 1}, {811, 1},
        {819, 1}, {821, 1}, {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
        // program 18
        {202, 1}, {203, 1}, {204, 1},
        // program 19
        {103, 1},
        // program 20
        {200, 1},
        // program 21
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {991, 1}, {20, 1}, {11, 3}, {12, 3},
        {13, 3},
        // program 23
        {200, 1}, {201, 1},
        // program 25
        {200, 1},
        // program 26
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {15, 1}, {18, 1}, {19, 1}, {11, 1},
        {12, 1}, {13, 1}, {17, 1}, {14, 1},
        // program 27
        {1, 3}, {2, 3}, {3, 3}, {10, 1}, {11, 3}, {12, 3}, {13, 3}, {15, 1},
        // program 28
        {900, 3}, {901, 3}, {902, 3}, {903, 1}, {904, 1}, {905, 1}, {992, 1}, {993, 1},
        {994, 1}, {929, 3}, {930, 3}, {931, 1}, {932, 1}, {809, 1}, {807, 1}, {808, 1},
        // program 29
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {11, 1}, {570, 1}, {571, 1}, {572, 1},
        {573, 1}, {574, 3}, {575, 3}, {576, 3}, {650, 3}, {651, 3}, {652, 3}, {653, 3},
        {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1}, {660, 1},
        {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
        // program 30
        {200, 1}, {201, 1},
        // program 31
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {11, 1}, {53, 1}, {50, 3}, {51, 1},
        {35, 1}, {1010, 1}, {1011, 1}, {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1},
        // program 32
        {101, 1},
        // program 33
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {6, 3}, {5, 3}, {101, 1},
        // program 34
        {200, 1}, {201, 1}, {204, 4}, {205, 4}, {203, 1}, {206, 1}, {202, 2},
        // program 35
        {200, 3}, {201, 3}, {202, 3}, {203, 3},
        // program 36
        {200, 1}, {202, 3}, {201, 1},
        // program 37
        {201, 1}, {200, 2},
        // program 38
        {1, 3}, {2, 3}, {3, 3}, {4, 1}, {1023, 1}, {892, 3}, {893, 1}, {894, 1},
        {896, 3}, {897, 1}, {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3},
        {34, 1}, {53, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {50, 3}, {51, 1},
        {18, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1}, {570, 1},
        {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3}, {650, 3}, {651, 3},
        {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3},
        {665, 1}, {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1}, {200, 1},
        {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1},
        {209, 1}, {210, 1},
        // program 39
        {200, 4},
        // program 40
        {605, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 1}, {1023, 1}, {892, 3}, {893, 1},
        {894, 1}, {896, 3}, {897, 1}, {600, 3}, {601, 1}, {602, 3}, {603, 3}, {604, 3},
        {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1}, {53, 1},
        {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1},
        {43, 1}, {44, 1}, {45, 1}, {46, 1}, {18, 1}, {26, 1}, {38, 1}, {39, 1},
        {40, 1}, {35, 1}, {1010, 1}, {1011, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1},
        {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3}, {300, 1},
        {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3},
        {658, 3}, {659, 3}, {665, 1}, {500, 3}, {501, 1}, {502, 1}, {400, 3}, {401, 3},
        {402, 3}, {403, 3}, {404, 3}, {405, 3}, {406, 3}, {407, 3}, {408, 1}, {409, 1},
        {410, 1}, {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1}, {200, 1},
        {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1},
        {209, 1}, {210, 1},
        // program 41
        {200, 2}, {202, 1}, {207, 1}, {201, 2}, {203, 1}, {208, 1}, {204, 4}, {205, 4},
        {209, 2}, {206, 1},
    }},
    .bindingStart = {{
        0, 1, 4, 7, 11, 13, 15, 15, 15, 23, 26, 27, 28, 29,
        32, 34, 35, 36, 37, 39, 40, 42, 43, 51, 53, 55, 56, 58,
        60, 61, 64, 64, 68, 68, 68, 68, 69, 69, 69, 74, 74, 75,
    }},
    .bindingCount = {{
        1, 3, 3, 4, 2, 2, 0, 0, 8, 3, 1, 1, 1, 3,
        2, 1, 1, 1, 2, 1, 2, 1, 8, 2, 2, 1, 2, 2,
        1, 3, 0, 4, 0, 0, 0, 1, 0, 0, 5, 0, 1, 1,
    }},
    .bindingUnits = {{
        0,  // program 0
        0, 1, 0,  // program 1
        1, 3, 4,  // program 2
        1, 3, 4, 0,  // program 3
        0, 1,  // program 4
        0, 1,  // program 5
        0, 1, 2, 3, 4, 5, 6, 7,  // program 8
        0, 1, 2,  // program 9
        0,  // program 10
        0,  // program 11
        0,  // program 12
        0, 1, 2,  // program 13
        0, 1,  // program 14
        1,  // program 15
        0,  // program 16
        0,  // program 17
        0, 1,  // program 18
        0,  // program 19
        0, 1,  // program 20
        0,  // program 21
        0, 1, 2, 3, 4, 5, 6, 7,  // program 22
        0, 1,  // program 23
        0, 1,  // program 24
        0,  // program 25
        0, 1,  // program 26
        0, 1,  // program 27
        0,  // program 28
        0, 1, 2,  // program 29
        0, 1, 2, 5,  // program 31
        1,  // program 35
        0, 1, 2, 3, 4,  // program 38
        0,  // program 40
        0,  // program 41
    }},
};

// Adds up the stage counts of the programs before p, since stages have no start array of their
// own. Program 5 gives 3 + 1 + 1 + 1 + 1 = 7, the place of program05.vert; program 0 gives 0
// without a turn of the loop. p must not exceed kProgramCount, as stageCount is read without a
// bounds check.
int32_t ShaderProgramTable::stageStart(int p) const
{
    int32_t start = 0;
    for (int i = 0; i < p; ++i)
        start += stageCount[i];
    // For p = 41 this is 17 + 33 * 2 = 83, which leaves exactly the last two of the 85 entries:
    // programs 0 to 7 hold 17 stages together and each later one holds 2.
    return start;
}

// The span views the table's own array and copies nothing, so it stays valid as long as the table
// does. p must lie in 0 to kProgramCount - 1; neither the array index nor subspan is bound to
// check it, and the same goes for the two accessors below. Program 7, for example, gives entries
// 14 to 16.
std::span<const StageEntry> ShaderProgramTable::programStages(int p) const
{
    return std::span<const StageEntry>(stages).subspan(stageStart(p), stageCount[p]);
}

// The slice keeps the order in which bindNodeParameters fills the groups, which need not ascend by
// location: program 36 gives entries 183 to 185 with locations 200, 202 and 201. Sorting them
// would send a node's floats to other uniforms.
std::span<const UniformGroup> ShaderProgramTable::programGroups(int p) const
{
    // Equal starts are normal: programs 4 and 5 both start at 11, and only the count of 0 makes
    // program 4's span empty instead of showing program 5's groups.
    return std::span<const UniformGroup>(uniformGroups).subspan(uniformGroupStart[p], uniformGroupCount[p]);
}

// The entries are unit numbers, not positions: program 2 gives 1, 3, 4, so its first resource goes
// to unit 1. GL numbers texture units, image units and storage-buffer binding points separately,
// so a number that occurs twice, as in program 1 with 0, 1, 0, need not be a clash. The warm-up
// also uses the span's size as the limit on how many resource inputs it collects.
std::span<const int32_t> ShaderProgramTable::programBindings(int p) const
{
    return std::span<const int32_t>(bindingUnits).subspan(bindingStart[p], bindingCount[p]);
}

// The table's parts must add up; a transcription slip shows here first.
namespace {
// Must be constexpr, because the static_asserts call it while compiling. It accepts only arrays
// with one entry per program, so it can add up the counts but not be handed one of the flat arrays
// by mistake.
constexpr int32_t sum(const std::array<int32_t, kProgramCount>& a)
{
    int32_t s = 0;
    for (int32_t v : a)
        s += v;
    return s;
}
}  // namespace


// Compares the counts with the length of the flat array: 17 stages for programs 0 to 7 plus 34 * 2
// for the others is 85. The entry, its program's count and the constant in the header have to
// change together. A surplus entry already fails in the array's initializer; this catches a count
// that does not fit.
static_assert(sum(shaderProgramTable.stageCount) == kStageEntryCount);
// Together with the gapless starts checked below, the total of 363 means that the last slice ends
// exactly with the array: program 41 starts at 353 and has 10 groups.
static_assert(sum(shaderProgramTable.uniformGroupCount) == kUniformGroupTotal);
// Likewise for the units: program 41 starts at 75 and has one, which gives 76.
static_assert(sum(shaderProgramTable.bindingCount) == kBindingUnitTotal);
// The totals above say nothing about the starts, so a wrong start would pass them; this lambda,
// called on the spot, compares each start with its predecessor and then checks the group sizes.
// The first mismatch returns false and stops the build, and nothing of it runs when the program
// does.
static_assert([] {
    const auto& t = shaderProgramTable;
    // Begins at 1 because each turn looks back at p - 1; the whole chain rests on program 0
    // starting at 0 in both arrays.
    for (int p = 1; p < kProgramCount; ++p) {
        // For p = 4 this asks for 11 == 3 + 8, for p = 5 then 11 == 11 + 0. A start one too high
        // would drop the program's first group and take in the one after its last, so floats would
        // go to the wrong locations.
        if (t.uniformGroupStart[p] != t.uniformGroupStart[p - 1] + t.uniformGroupCount[p - 1])
            return false;
        // For p = 9 this is 23 == 15 + 8. Programs 6, 7 and 8 all start at 15, since the first two
        // have no units.
        if (t.bindingStart[p] != t.bindingStart[p - 1] + t.bindingCount[p - 1])
            return false;
    }
    // bindNodeParameters relies on this range: it gathers a group in a buffer of four floats and
    // sends it when its counter equals components. A size of 5 would run past that buffer, and a
    // size of 0 would never match, as the counter is already 1 at the first comparison. Entries
    // left out of an initializer become zero, so a group list that is too short fails here as
    // well.
    for (const UniformGroup& g : t.uniformGroups)
        if (g.components < 1 || g.components > 4)
            return false;
    return true;
}());
