// The uniform interfaces of the fullscreen programs, checked on their
// assembled sources: every uniform group of the program table names a
// uniform of that location and float component count with the declared
// default, resources sit on the table's binding units, and the outputs are
// at their locations. The interfaces below are written from the sources'
// documentation and compared with the render module's program table, the
// one the operators bind with, so each checks the other.
#include "shaders/shader_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "glsl_interface.h"
#include "render/program_table.h"

namespace {

using namespace glsltest;

struct ProgramInterface {
    // Selects both the shader file and the row of the render table, and names the test instance,
    // so it must be unique in the list.
    int number;
    std::vector<Group> groups;       // in table order
    // Entries outside the binding list may stand anywhere as far as the checks go, but those
    // inside it must follow the table's order.
    std::vector<Resource> resources; // binding-list entries in order, then extra declarations
    // Entries that name no outputs get this single one.
    std::vector<Output> outputs = {{0, "out0"}};
};

// gtest finds this function through the namespace of its argument and uses it to print the
// parameter; otherwise a failure would show the raw bytes of the struct.
void PrintTo(const ProgramInterface& program, std::ostream* os)
{
    *os << "program " << program.number;
}

// ---- Uniform families of these programs ---------------------------------------------------

std::vector<Group> previousCamera()
{
    // Same defaults as the first three groups of camera(), moved to locations 11 to 13 and without
    // a field of view.
    return {{11, 3, "prevCam_pos", {1, 1, 1}}, {12, 3, "prevCam_dir", {0, 0, -1}}, {13, 3, "prevCam_up", {0, 1, 0}}};
}

// Units are counted from 0 in the order of the names, so {"ssao", "colors", "normals"} lands on 0,
// 1 and 2. A program with a gap in its units, such as 15 with its sole texture on unit 1, must
// write its list out.
std::vector<Resource> samplers(std::initializer_list<const char*> names)
{
    std::vector<Resource> resources;
    int unit = 0;
    for (const char* name : names)
        resources.push_back({unit++, name, "sampler2D"});
    return resources;
}

// Locations have a meaning only within one program: 11 is bokeh_maxSize here, prevCam_pos in
// program 21 and drawDistance in program 29.
const std::vector<Group> kBokehGroups = {{9, 1, "bokeh_aperture", {0}},
                                         {10, 1, "bokeh_focus", {2}},
                                         {11, 1, "bokeh_maxSize", {1}},
                                         {12, 1, "bokeh_fudgefactor", {2}}};

// Programs 34 and 41 place this pair between other groups, because the table comparison goes by
// position and not by location.
const std::vector<Group> kScaleColors = {{204, 4, "color1", {1, 0, 0, 1}}, {205, 4, "color2", {0, 0, 1, 1}}};

// ---- The programs -------------------------------------------------------------------------

std::vector<ProgramInterface> programs()
{
    const auto eight = samplers({"in0", "in1", "in2", "in3", "in4", "in5", "in6", "in7"});
    // The list for program 31 takes units 0 to 2 here, 5 for the ambient occlusion and 10 to 20
    // for the probes. That makes 15 declared resources, of which bindingList returns {0, 1, 2, 5}.
    std::vector<Resource> lighting = samplers({"gbuffer_colorDepth", "gbuffer_normalMetallic", "gbuffer_emissiveRoughness"});
    lighting.push_back({5, "inSSAO", "sampler2D"});
    for (const Resource& probe : lightProbes())
        lighting.push_back(probe);

    // Each row gives number, groups, resources and, if they differ from the default, outputs.
    // Groups follow the render table, not ascending locations: program 33 lists 6 before 5, and
    // program 34 ends with 202. Program 33 also writes its camera out instead of calling camera(),
    // since its cam_dir defaults to (0, 0, 1) and not (0, 0, -1). Uniforms of other types, such as
    // the int frameIndex, are no groups and do not belong here.
    return {
        {8, {{101, 1, "numInputs", {1}}}, eight},
        {9, {{13, 1, "main_shading_ssao_Strength", {1}}}, samplers({"ssao", "colors", "normals"})},
        {10, {}, samplers({"in0"})},
        {11, {{200, 1, "X", {8}}, {201, 1, "Y", {8}}}, samplers({"in0"})},
        {12, kBokehGroups, samplers({"pass0_input"}), {{0, "out0"}, {1, "out1"}}},
        {13, kBokehGroups, samplers({"input0", "input1", "particles"})},
        {14, {{101, 1, "vectorMultiplier", {1}}}, samplers({"in0", "vectors"})},
        {15,
         camera() + std::vector<Group>{{820, 1, "post_effects_vignette_naturalV", {1}},
                                       {816, 1, "post_mixer_dirt", {0.1f}},
                                       {814, 1, "post_mixer_sunFlare", {0}},
                                       {811, 1, "post_mixer_bloom", {0.1f}},
                                       {819, 1, "post_mixer_sunAnalyticBloom", {1}},
                                       {821, 1, "post_mixer_sunOffscreenBrightness", {0.3f}}} +
             sun(true),
         {{1, "bloom", "sampler2D"}}},
        {16, {}, samplers({"in0"})},
        {17, {}, samplers({"inColor"}), {{0, "outColor"}}},
        {18,
         {{202, 1, "bloom_amount", {0.1f}}, {203, 1, "bloom_shape", {0}}, {204, 1, "bloom_color", {0.2f}}},
         samplers({"in_raw", "in_glow"})},
        {19, {{103, 1, "multiplier", {50}}}, samplers({"in0"})},
        {20, {{200, 1, "alpha", {0.5f}}}, samplers({"in0", "in1"})},
        {21,
         camera() + std::vector<Group>{{991, 1, "debugMode", {0}}, {20, 1, "motionBlurShutter", {1}}} +
             previousCamera(),
         samplers({"inColorDepth"})},
        {22, {}, eight},
        {23,
         {{200, 1, "main_shading_ssao_Falloff", {2}}, {201, 1, "main_shading_ssao_Strength", {0.95f}}},
         samplers({"in0", "in1"})},
        {24, {}, samplers({"in_bg", "in_overlay"})},
        {25, {{200, 1, "rotAngle", {0}}}, samplers({"in0"})},
        {26,
         camera() + std::vector<Group>{{15, 1, "main_marcher_drawDistance", {1000}},
                                       {18, 1, "main_marcher_orthoPerspective", {0}},
                                       {19, 1, "main_marcher_orthoFovDistance", {100}},
                                       {11, 1, "main_shading_ssao_radius", {0.1f}},
                                       {12, 1, "main_shading_ssao_screenspaceRadius", {0}},
                                       {13, 1, "main_shading_ssao_Strength", {1}},
                                       {17, 1, "main_shading_ssao_directions", {7}},
                                       {14, 1, "main_shading_ssao_samples", {11}}},
         samplers({"colors", "normals"})},
        {27, camera(10) + previousCamera() + std::vector<Group>{{15, 1, "strengthTemporalAA", {1}}},
         samplers({"inColorDepth", "inHistory"}), {{0, "outResult"}, {1, "outHistory"}}},
        {28,
         {{900, 3, "cg_global_lift", {1, 1, 1}},
          {901, 3, "cg_global_gamma", {1, 1, 1}},
          {902, 3, "cg_global_gain", {1, 1, 1}},
          {903, 1, "cg_global_saturation", {1}},
          {904, 1, "cg_global_vibrance", {0}},
          {905, 1, "cg_global_exposure", {1}},
          {992, 1, "cg_global_liftSaturation", {1}},
          {993, 1, "cg_global_gammaSaturation", {1}},
          {994, 1, "cg_global_gainSaturation", {1}},
          {929, 3, "cg_overlay_A", {1, 1, 1}},
          {930, 3, "cg_overlay_B", {1, 1, 1}},
          {931, 1, "cg_overlay_angle", {0}},
          {932, 1, "cg_overlay_strength", {0}},
          {809, 1, "noiseAmount", {0}},
          {807, 1, "vignette_offset", {0}},
          {808, 1, "vignette_exponent", {0}}},
         samplers({"in0"})},
        {29, camera() + std::vector<Group>{{11, 1, "drawDistance", {1000}}} + nebula() + sky() + sun(true),
         samplers({"gbuffer_colorDepth", "gbuffer_normalMetallic", "gbuffer_emissiveRoughness"}),
         {{0, "out_colorDepth"}, {1, "out_normalMetallic"}, {2, "out_emissiveRoughness"}}},
        {30, {{200, 1, "X", {8}}, {201, 1, "Y", {8}}}, {}},
        {31,
         camera() + std::vector<Group>{{11, 1, "drawDistance", {1000}},
                                       {53, 1, "main_marcher_groundplane", {0}},
                                       {50, 3, "main_shading_IBLmultiplier", {1, 1, 1}},
                                       {51, 1, "main_shading_lightprobeRadius", {1000}},
                                       {35, 1, "main_shading_decreaseGrazingRoughness", {1}},
                                       {1010, 1, "main_shading_ssao_Falloff", {2}},
                                       {1011, 1, "main_shading_ssao_Strength", {0.95f}}} +
             sun(false),
         lighting, {{0, "outColorDepth"}}},
        {32, {{101, 1, "time", {0}}}, {}},
        {33,
         {{1, 3, "cam_pos", {1, 1, 1}},
          {2, 3, "cam_dir", {0, 0, 1}},
          {3, 3, "cam_up", {0, 1, 0}},
          {4, 1, "cam_fov", {60}},
          {6, 3, "fogColor", {0.1f, 0.2f, 0.4f}},
          {5, 3, "lineColor", {1, 0, 1}},
          {101, 1, "time", {0}}},
         {}},
        {34,
         std::vector<Group>{{200, 1, "X", {8}}, {201, 1, "Y", {8}}} + kScaleColors +
             std::vector<Group>{{203, 1, "rotate", {0}}, {206, 1, "scalyness", {1}}, {202, 2, "shift", {0, 0}}},
         {}},
        {35,
         {{200, 3, "colorA", {0.8f, 0.3f, 0}},
          {201, 3, "colorB", {0, 1, 0}},
          {202, 3, "colorC", {0, 0.3f, 0.8f}},
          {203, 3, "colorD", {0.5f, 0, 0.5f}}},
         {{1, "outflow", "image2D"}}},
        {36, {{200, 1, "angle", {0}}, {202, 3, "color", {1, 1, 1}}, {201, 1, "displace", {0}}}, {}},
        {37, {{201, 1, "offset", {0}}, {200, 2, "scale", {1, 1}}}, {}},
        {39, {{200, 4, "color", {1, 0, 1, 1}}}, {}},
        {41,
         std::vector<Group>{{200, 2, "arrow1_pos", {0, 0}},
                            {202, 1, "arrow1_rotate", {0}},
                            {207, 1, "arrow1_scale", {1}},
                            {201, 2, "arrow2_pos", {0, 0}},
                            {203, 1, "arrow2_rotate", {0}},
                            {208, 1, "arrow2_scale", {1}}} +
             kScaleColors +
             std::vector<Group>{{209, 2, "global_pos", {0, 0}}, {206, 1, "scalyness", {1}}},
         samplers({"in0"})},
    };
}

// Numbers are padded to two digits, so 8 gives program08.frag.
std::string fileOf(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "program%02d.frag", number);
    return name;
}

class ProgramInterfaceTest : public ::testing::TestWithParam<ProgramInterface> {};

// Checks the hand-written interface twice: first against the render table, by position, then
// against the parsed shader source, by location or unit. A new uniform group therefore has to be
// entered in the shader, the table and the list above alike, or one of the two comparisons fails.
TEST_P(ProgramInterfaceTest, MatchesTheProgramTable)
{
    const ProgramInterface& program = GetParam();
    const char* text = assembledShaderSource(fileOf(program.number));
    // Parsing builds a string from the pointer, so a null one has to end the test here.
    ASSERT_NE(text, nullptr) << fileOf(program.number) << " is missing";
    // The maps below hold pointers into this vector, so it must not change or go away while they
    // are in use.
    std::vector<Declaration> decls = parseDeclarations(text);

    // The interface above agrees with the render table: the same groups
    // (location and component count) in the same order, the same units.
    const auto tableGroups = shaderProgramTable.programGroups(program.number);
    // The loop indexes both lists by the table's size, so unequal sizes must stop the test before
    // it.
    ASSERT_EQ(program.groups.size(), tableGroups.size());
    for (size_t k = 0; k < tableGroups.size(); ++k) {
        EXPECT_EQ(program.groups[k].location, tableGroups[k].location) << "group " << k;
        EXPECT_EQ(program.groups[k].components, tableGroups[k].components) << "group " << k;
    }
    const auto tableUnits = shaderProgramTable.programBindings(program.number);
    // Compared as whole vectors, so a different order of units fails as well as a different set.
    // The table's units are copied into a vector of int to make the types equal.
    EXPECT_EQ(bindingList(program.resources), std::vector<int>(tableUnits.begin(), tableUnits.end()));

    // One map per way of addressing a uniform. The parser leaves -1 for a number it did not find,
    // so a sampler with just a binding goes into the second map, and a uniform with both goes into
    // the first. Stage inputs, outputs and buffer blocks enter neither.
    std::map<int, const Declaration*> uniformsByLocation;
    std::map<int, const Declaration*> resourcesByBinding;
    for (const Declaration& d : decls) {
        if (d.storage == "uniform" && d.location >= 0) {
            EXPECT_TRUE(uniformsByLocation.emplace(d.location, &d).second)
                << "two uniforms at location " << d.location;
        } else if (d.storage == "uniform" && d.binding >= 0) {
            // Textures and images share this map, so a sampler2D and an image2D on the same unit
            // would be reported as two resources.
            EXPECT_TRUE(resourcesByBinding.emplace(d.binding, &d).second) << "two resources at unit " << d.binding;
        }
    }

    // This direction only: each group needs its uniform, but a uniform without a group, such as
    // frameIndex or pixelSize, is no error.
    for (const Group& g : program.groups) {
        // Adds the group's name to failures reported inside expectDeclaresGroup, whose own
        // messages do not always carry it.
        SCOPED_TRACE(g.name);
        auto it = uniformsByLocation.find(g.location);
        // The iterator is dereferenced next, so a failed lookup must end the test.
        ASSERT_NE(it, uniformsByLocation.end()) << "no uniform at location " << g.location;
        expectDeclaresGroup(*it->second, g);
    }

    // Runs over the entire list, so the light probes that bindingList leaves out are still checked
    // for name and type.
    for (const Resource& r : program.resources) {
        SCOPED_TRACE(r.name);
        auto it = resourcesByBinding.find(r.unit);
        ASSERT_NE(it, resourcesByBinding.end()) << "nothing at unit " << r.unit;
        EXPECT_EQ(it->second->name, r.name);
        EXPECT_EQ(it->second->type, r.type);
    }
    // With each listed unit found above and listed units being distinct, equal counts prove that
    // the shader declares no further resource.
    EXPECT_EQ(resourcesByBinding.size(), program.resources.size()) << "undeclared extra resources";

    expectOutputs(decls, program.outputs);
}

// The locations the operators set themselves have one meaning everywhere.
TEST_P(ProgramInterfaceTest, ReservedLocationsHaveTheirTypes)
{
    const ProgramInterface& program = GetParam();
    const char* text = assembledShaderSource(fileOf(program.number));
    ASSERT_NE(text, nullptr);
    const auto& reserved = reservedLocations();
    for (const Declaration& d : parseDeclarations(text)) {
        if (d.storage != "uniform")
            continue;
        // Resources known just by their binding have location -1, which is not a key of the map,
        // so they pass through.
        auto it = reserved.find(d.location);
        if (it != reserved.end()) {
            EXPECT_EQ(d.type, it->second.first) << d.name;
            EXPECT_EQ(d.name, it->second.second);
        }
        // Location 100 is not in the reserved map, so its type is checked here, and only under
        // this name.
        if (d.location == 100 && d.name == "frameIndex") {
            EXPECT_EQ(d.type, "int");
        }
    }
    // The operators write the reserved locations themselves. A group there would give one uniform
    // two writers, so the expected lists must keep clear of them and of 100.
    for (const Group& g : program.groups) {
        EXPECT_FALSE(g.location == 100 || reserved.count(g.location)) << g.name << " at a reserved location";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramInterfaceTest, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<ProgramInterface>& info) {
                             // gtest wants unique names made of letters, digits and underscores,
                             // so the file name with its dot would not do. The number is not
                             // padded here: program 8 runs as program8.
                             return "program" + std::to_string(info.param.number);
                         });

// The parser itself, on declarations of the shapes the sources use.
TEST(ProgramInterfaceParser, ReadsLayoutsTypesAndInitializers)
{
    // Five lines yield four declarations, as the commented-out one must vanish. They also cover a
    // format next to the binding, a space before the parenthesis, no spaces around the equals
    // sign, and a uniform without a default.
    std::string source = "layout(location = 7) uniform vec3 a = vec3(1.0, -2.5, 3e-1);\n"
                         "// layout(location = 8) uniform float commented = 1.0;\n"
                         "layout(binding = 2, rgba32f) uniform image2D img;\n"
                         "layout (location=3) out vec4 o;\n"
                         "layout(location = 9) uniform float b;\n";
    std::vector<Declaration> decls = parseDeclarations(source);
    ASSERT_EQ(decls.size(), 4u);
    EXPECT_EQ(decls[0].location, 7);
    EXPECT_EQ(decls[0].type, "vec3");
    // Exact comparison works because 3e-1 and 0.3f round to the same float.
    EXPECT_EQ(*initializerValues(decls[0].initializer, 3), (Values{1.0f, -2.5f, 0.3f}));
    EXPECT_EQ(decls[1].binding, 2);
    EXPECT_EQ(decls[1].type, "image2D");
    EXPECT_EQ(decls[2].storage, "out");
    EXPECT_EQ(decls[2].location, 3);
    // No initializer reads as zero, the value GLSL gives such a uniform.
    EXPECT_EQ(*initializerValues(decls[3].initializer, 1), (Values{0.0f}));
    EXPECT_EQ(*initializerValues("vec4(0.5)", 4), (Values{0.5f, 0.5f, 0.5f, 0.5f}));
    // Two values are neither one to spread nor the three asked for.
    EXPECT_FALSE(initializerValues("vec3(1.0, 2.0)", 3));
    // An unknown function is not unwrapped, so the whole text "sqrt(2.0)" is tested as one number
    // and rejected; nothing is evaluated.
    EXPECT_FALSE(initializerValues("sqrt(2.0)", 1));
}

} // namespace
