// Interfaces of the programs with special stages (0 to 7) and of the two
// sphere-tracing scenes (38 and 40), checked on their assembled sources:
// each uniform group of the program table is a uniform of that location and
// float component count with its declared default, resources sit on their
// units (texture, image and buffer units counted apart), the outputs are at
// their locations, a uniform that several stages of one program declare is
// declared alike in each, and the stages carry the layouts their job needs.
#include "shaders/shader_sources.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glsl_interface.h"

namespace {

using namespace glsltest;

// A uniform that no group reaches but whose type and default matter.
struct Extra {
    int location;
    const char* type;
    const char* name;
    // There is a third state: an empty Values leaves the initializer unchecked in
    // OtherUniformsHaveTheirTypesAndDefaults, while a non-empty one is compared number by number.
    std::optional<Values> defaultValue;  // nullopt: no initializer expected
};

// The full expectation for one program. Each parameterised test below reads the fields it needs,
// so a new program needs an entry in specialPrograms and a row in kTable under the same number.
struct SpecialProgram {
    // Serves as the key into kTable and as the suffix of the test name, so it must be unique among
    // the programs.
    int number;
    // The order matters because OutputsAreAtTheirLocations reads only the last entry. For a
    // compute program that is the compute stage itself, with an empty list of outputs.
    std::vector<const char*> stages;  // stage files, fragment (if any) last
    // Compared with the table row as a sequence, so entries in another order fail even when the
    // set of locations is right.
    std::vector<Group> groups;        // in table order
    std::vector<Extra> extras;
    // Must be complete: ResourcesSitOnTheirUnits also compares its size with the number of
    // resources found in the stages. Entries marked false, such as the texture array of program 6,
    // are declared in the shader but are not in the table's binding list.
    std::vector<Resource> resources;  // binding-list entries in order, then the rest
    std::vector<Output> outputs;
    // The second string may be any fragment of the stage's source, such as "rgba16f", since it is
    // looked up as a substring.
    std::vector<std::pair<const char*, const char*>> layouts;  // (stage file, required layout)
    // Program 2 declares its buffers on units 0 to 3, while its table entry
    // lists 1, 3, 4; nothing dispatches it, and the declarations are kept.
    bool declarationsFollowBindingList = true;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SpecialProgram. Without it a failure would show the parameter as raw bytes.
void PrintTo(const SpecialProgram& program, std::ostream* os)
{
    *os << "program " << program.number;
}

// The table rows as written there: groups "location:components" and units.
const std::map<int, std::pair<const char*, std::vector<int>>> kTable = {
    {0, {"102:1", {0}}},
    {1, {"200:1 201:1", {0, 1, 0}}},
    {2, {"", {1, 3, 4}}},
    {3, {"203:1 204:3 205:1 207:1 208:1 620:3 621:1 622:1", {1, 3, 4, 0}}},
    {4, {"", {0, 1}}},
    {5, {"1:3 2:3 3:3 4:1 5:1", {0, 1}}},
    {6, {"1:3 2:3 3:3 10:1 20:1 101:3 106:1 107:1 112:3", {}}},
    {7, {"1:3 2:3 3:3 10:1 199:1 20:1 101:3 106:1 107:1 112:3", {}}},
    {38,
     {"1:3 2:3 3:3 4:1 1023:1 892:3 893:1 894:1 896:3 897:1 24:1 32:1 19:1 27:3 29:1 30:3 34:1 53:1 42:1 43:1 44:1 "
      "45:1 50:3 51:1 18:1 38:1 39:1 40:1 35:1 1010:1 1011:1 570:1 571:1 572:1 573:1 574:3 575:3 576:3 650:3 651:3 "
      "652:3 653:3 654:3 655:3 656:3 657:3 658:3 659:3 665:1 660:1 661:1 662:1 663:3 664:1 667:1 200:1 201:3 202:3 "
      "203:1 204:4 205:3 206:1 207:1 208:1 209:1 210:1",
      {0, 1, 2, 3, 4}}},
    {40,
     {"605:1 1:3 2:3 3:3 4:1 1023:1 892:3 893:1 894:1 896:3 897:1 600:3 601:1 602:3 603:3 604:3 24:1 32:1 19:1 27:3 "
      "29:1 30:3 34:1 53:1 10:1 11:1 12:1 13:1 14:1 15:1 25:1 42:1 43:1 44:1 45:1 46:1 18:1 26:1 38:1 39:1 40:1 35:1 "
      "1010:1 1011:1 20:1 21:1 22:1 23:1 570:1 571:1 572:1 573:1 574:3 575:3 576:3 300:1 650:3 651:3 652:3 653:3 "
      "654:3 655:3 656:3 657:3 658:3 659:3 665:1 500:3 501:1 502:1 400:3 401:3 402:3 403:3 404:3 405:3 406:3 407:3 "
      "408:1 409:1 410:1 660:1 661:1 662:1 663:3 664:1 667:1 200:1 201:3 202:3 203:1 204:4 205:3 206:1 207:1 208:1 "
      "209:1 210:1",
      {0}}},
};

// ---- Uniform families -----------------------------------------------------------------------

std::vector<Group> fontplane()
{
    // The functions of this section each return a run of groups that is concatenated into a
    // program's list. This run stands in the rows of 38 and 40 as 892, 893, 894, 896, 897; there
    // is no 895 in either.
    return {{892, 3, "fontplane_pos", {0, 0, 0}},   {893, 1, "fontplane_rot", {0}},
            {894, 1, "fontplane_scale", {1}},       {896, 3, "fontplane_color", {0, 0, 0}},
            {897, 1, "fontplane_enabled", {0}}};
}

std::vector<Group> environment()
{
    // The order is that of the table rows, 24, 32, 19, 27 and so on, and not numeric. Sorting the
    // entries would break the comparison for both 38 and 40.
    return {{24, 1, "main_debug_mode", {0}},
            {32, 1, "main_debug_syncOverlay", {0}},
            {19, 1, "main_env_airClarity", {10}},
            {27, 3, "main_env_fogColor", {0.05f, 0.1f, 0.15f}},
            {29, 1, "main_env_cubemapRoughness", {0.3f}},
            {30, 3, "main_env_cubemapMultiplier", {1, 1, 1}},
            {34, 1, "main_env_useSkydome", {0}},
            {53, 1, "main_marcher_groundplane", {0}}};
}

// The marcher settings that program 40 exposes and 38 keeps at their defaults.
std::vector<Group> marcherSteps()
{
    // Used in two ways: as table groups of program 40 and, turned into Extra entries, as plain
    // uniforms of program 38. A default changed here changes what both must declare. Every entry
    // must keep one component, because the conversion for 38 writes the type "float" for each.
    return {{10, 1, "main_marcher_numSteps", {80}},
            {11, 1, "main_marcher_drawDistance", {1000}},
            {12, 1, "main_marcher_nearSphere", {0}},
            {13, 1, "main_marcher_stepsizeFactor", {1}},
            {14, 1, "main_marcher_SORomega", {1}},
            {15, 1, "main_marcher_errorSmoothingIterations", {3}},
            {25, 1, "main_marcher_maxError", {10}}};
}

std::vector<Group> marcherView(bool withQuantize)
{
    // The row of program 40 has 46:1 right after 45:1, while the row of 38 goes from 45:1 to 50:3.
    // Hence 38 passes false and 40 passes true.
    std::vector<Group> groups = {{42, 1, "main_marcher_groundplaneOnly", {0}},
                                 {43, 1, "main_marcher_boostSteps", {96}},
                                 {44, 1, "main_marcher_orthoPerspective", {0}},
                                 {45, 1, "main_marcher_orthoFovDistance", {100}}};
    if (withQuantize)
        groups.push_back({46, 1, "main_marcher_quantizeGeometry", {0}});
    return groups;
}

std::vector<Group> shadingTail()
{
    // Shared from location 38 onwards. The entries before it differ, 50, 51 and 18 for program 38
    // against 18 and 26 for program 40, so each program lists those itself.
    return {{38, 1, "main_shading_useSurfaceNormals", {1}},
            {39, 1, "main_shading_doTemporalAA", {1}},
            {40, 1, "main_shading_strengthTemporalAA", {1}},
            {35, 1, "main_shading_decreaseGrazingRoughness", {1}},
            {1010, 1, "main_shading_ssao_Falloff", {2}},
            {1011, 1, "main_shading_ssao_Strength", {0.95f}}};
}

std::vector<Group> testScene()
{
    // Closes the rows of both 38 and 40. Locations have a meaning per program only: 201 is a
    // three-component colour here but the single-component space_terrain_interleave in program 1.
    return {{200, 1, "test_roughness", {0.3f}},
            {201, 3, "test_colorA", {0.2f, 0.2f, 0.2f}},
            {202, 3, "test_LightColor", {300, 300, 300}},
            {203, 1, "test_LightRainbow", {0}},
            {204, 4, "test_params", {0.5f, 0.5f, 0.5f, 0.5f}},
            {205, 3, "test_floorColor", {0.1f, 0.1f, 0.1f}},
            {206, 1, "test_floorMetallic", {0}},
            {207, 1, "test_floorRoughness", {0.6f}},
            {208, 1, "test_floorBump", {0.1f}},
            {209, 1, "test_tubeLength", {12}},
            {210, 1, "test_tubeRadius", {0.5f}}};
}

std::vector<Group> meshMaterial()
{
    // Programs 6 and 7 have main_debug_mode at location 20, while the sphere-tracing scenes have
    // it at 24 and program 40 uses 20 for main_shadow_NumSteps. The entry therefore cannot be
    // shared with environment().
    return {{20, 1, "main_debug_mode", {0}},
            {101, 3, "mesh_albedoColor", {1, 1, 1}},
            {106, 1, "mesh_metallic", {1}},
            {107, 1, "mesh_roughness", {1}},
            {112, 3, "mesh_emissiveColor", {1, 1, 1}}};
}

std::vector<Extra> meshExtras()
{
    // The separate check of object_matrix selects programs 6 and 7 by number. Another program that
    // uses this list would have its matrix initializer unchecked until it is added to that
    // condition.
    return {{1013, "mat4", "object_matrix", Values{}},  // initialised to identity, checked separately
            {99, "float", "mesh_flatNormals", Values{0}},
            {102, "float", "mesh_albedoTex", Values{-1}},
            {113, "float", "mesh_emissiveTex", Values{-1}},
            {108, "float", "mesh_materialTex", Values{-1}},
            {117, "float", "mesh_normalTex", Values{-1}},
            {103, "vec2", "mesh_albedoTex_pos", Values{0.5f, 0.5f}},
            {104, "float", "mesh_albedoTex_rot", Values{-1}},
            {105, "float", "mesh_albedoTex_zoom", Values{-1}}};
}

std::vector<Output> gbufferOutputs4()
{
    // One list serves programs 6 and 7 because both end in program06.frag.
    return {{0, "outColorDepth"}, {1, "outNormalMetallic"}, {2, "outEmissiveRoughness"},
            {3, "outClearcoatnormalClearcoat"}};
}

std::vector<Extra> sceneExtras()
{
    // These must be declared without an initializer, since nullopt is matched against an empty
    // string. Location 1013 is an int here but a mat4 in meshExtras, so the two lists cannot be
    // combined in one program.
    return {{1000, "vec2", "pixelSize", std::nullopt},
            {1001, "float", "lightprobeAcquisition", std::nullopt},
            {1013, "int", "frameno", std::nullopt}};
}

// ---- The programs -------------------------------------------------------------------------

std::vector<SpecialProgram> specialPrograms()
{
    // Built ahead of the list because program 38 adds entries to the common ones, whereas program
    // 40 uses sceneExtras() as it is.
    std::vector<Extra> extras38 = sceneExtras();
    // The row of program 38 has none of these locations, yet its shader declares them with the
    // same defaults. Checking them as extras covers them without putting them in the groups, which
    // must equal the row.
    for (const Group& g : marcherSteps())
        extras38.push_back({g.location, "float", g.name, g.defaultValue});
    // The same uniform is a table group in program 40, where location 26 follows 18 in the row.
    extras38.push_back({26, "float", "main_shading_normalRadius", Values{1}});

    // These five fill the binding list 0 to 4 of the row. The light probes appended after them are
    // declared in the shader too, so leaving them out would make the final count in
    // ResourcesSitOnTheirUnits fail.
    std::vector<Resource> resources38 = {{0, "Font", "sampler2D"},
                                         {1, "gbuffer_colorDepth", "sampler2D"},
                                         {2, "gbuffer_normalMetallic", "sampler2D"},
                                         {3, "gbuffer_emissiveRoughness", "sampler2D"},
                                         {4, "inClearcoatnormalClearcoat", "sampler2D"}};
    for (const Resource& probe : lightProbes())
        resources38.push_back(probe);

    // Programs 6 and 7 share this list, as they differ only in their vertex and geometry stages
    // and in the extra group at location 199.
    std::vector<Extra> extras6 = meshExtras();
    extras6.push_back({1000, "vec2", "pixelSize", std::nullopt});

    // Groups are joined in the order of the table row. For program 5, camera() gives 1:3 2:3 3:3
    // 4:1 and the added meshSideLength gives 5:1. The number passed to camera replaces location 4
    // for its fourth group, as in program 6, whose row continues with 10:1. Program 1 has two
    // entries on unit 0, which is allowed because one is a sampler and the other an image.
    return {
        {0,
         {"program00.vert", "program00.geom", "program00.frag"},
         {{102, 1, "brightness", {1}}},
         {{101, "float", "numSamples", std::nullopt},
          {100, "int", "frameIndex", std::nullopt},
          {1, "float", "singleWaveform", std::nullopt},
          {1000, "vec2", "pixelSize", std::nullopt}},
         {{0, "scene", "sampler2D"}},
         {{0, "out0"}},
         {{"program00.geom", "layout(points) in;"}, {"program00.geom", "layout(points, max_vertices = 4) out;"}}},
        {1,
         {"program01.comp"},
         {{200, 1, "space_terrain_calcIndirectLighting", {0}}, {201, 1, "space_terrain_interleave", {1}}},
         {{101, "int", "frameno", Values{1}}, {99, "ivec2", "GRIDSIZE", Values{1024, 1024}}},
         {{0, "heightPyramid", "sampler2D"},
          {1, "radiancePyramid", "sampler2D"},
          {0, "target", "image2D"}},
         {},
         {{"program01.comp", "layout(local_size_x = 32, local_size_y = 32) in;"},
          {"program01.comp", "rgba16f"}}},
        {2,
         {"program02.comp"},
         {},
         {},
         {{0, "command", "buffer", false},
          {1, "voxels", "buffer", false},
          {2, "ind", "buffer", false},
          {3, "edges", "buffer", false}},
         {},
         {{"program02.comp", "layout(local_size_x = 1, local_size_y = 31, local_size_z = 31) in;"},
          {"program02.comp", "atomicAdd(indirectCommand[0], 3u)"}},
         false},
        {3,
         {"program03.comp"},
         {{203, 1, "space_terrain_rain", {1}},
          {204, 3, "space_terrain_waterSource", {0, 0, 0}},
          {205, 1, "space_terrain_waterSourceAmount", {0}},
          {207, 1, "space_terrain_initMethod", {0}},
          {208, 1, "space_terrain_waterSourceSize", {1}},
          {620, 3, "space_terrain_pos", {0, 0, 0}},
          {621, 1, "space_terrain_scale", {1}},
          {622, 1, "space_terrain_useTexplanetHeightmap", {0}}},
         {{101, "int", "frameno", std::nullopt}},
         {{1, "outflow", "sampler2D"},
          {3, "planetHeightmap", "sampler2D"},
          {4, "heightWaterSedimentSampler", "sampler2D"},
          {0, "heightWaterSediment", "image2D"}},
         {},
         {{"program03.comp", "layout(local_size_x = 32, local_size_y = 32) in;"},
          {"program03.comp", "rgba32f"}}},
        {4,
         {"program04.comp"},
         {},
         {{101, "int", "frameno", std::nullopt}},
         {{0, "heightWaterSediment", "sampler2D"}, {1, "outflow", "image2D"}},
         {},
         {{"program04.comp", "layout(local_size_x = 32, local_size_y = 32) in;"},
          {"program04.comp", "rgba32f"}}},
        {5,
         {"program05.vert", "program05.tesc", "program05.tese", "program05.frag"},
         camera() + std::vector<Group>{{5, 1, "meshSideLength", {16}}},
         {},
         {{0, "heightmap", "sampler2D"}, {1, "colorTex", "sampler2D"}},
         {{0, "gbuffer_colorDepth"}, {1, "gbuffer_normalMetallic"}, {2, "gbuffer_emissiveRoughness"}},
         {{"program05.tesc", "layout(vertices = 4) out;"},
          {"program05.tese", "layout(quads, fractional_odd_spacing, ccw) in;"}}},
        {6,
         {"program06.vert", "program06.geom", "program06.frag"},
         camera(10) + meshMaterial(),
         extras6,
         {{0, "textures", "sampler2DArray", false}},
         gbufferOutputs4(),
         {{"program06.vert", "layout(location = 0) in vec3 position;"},
          {"program06.vert", "layout(location = 1) in vec3 normal;"},
          {"program06.vert", "layout(location = 2) in vec2 texcoord;"},
          {"program06.vert", "layout(location = 3) in ivec4"},
          {"program06.vert", "layout(location = 4) in vec4"},
          {"program06.geom", "layout(triangles) in;"}}},
        {7,
         {"program07.vert", "program07.geom", "program06.frag"},
         camera(10) + std::vector<Group>{{199, 1, "mesh_moveAlongNormal", {0}}} + meshMaterial(),
         extras6,
         {{0, "textures", "sampler2DArray", false}},
         gbufferOutputs4(),
         {{"program07.vert", "layout(location = 0) in vec3 position;"},
          {"program07.vert", "layout(location = 1) in vec3 normal;"},
          {"program07.vert", "layout(location = 2) in vec2 texcoord;"},
          {"program07.geom", "layout(triangles) in;"}}},
        {38,
         {"program38.frag"},
         camera() + std::vector<Group>{{1023, 1, "deferredPassIndexFloat", {0}}} + fontplane() + environment() +
             marcherView(false) +
             std::vector<Group>{{50, 3, "main_shading_IBLmultiplier", {1, 1, 1}},
                                {51, 1, "main_shading_lightprobeRadius", {1000}},
                                {18, 1, "main_shading_edgeRoughnessFake", {5}}} +
             shadingTail() + nebula() + sky() + sun() + testScene(),
         extras38,
         resources38,
         {{0, "out_colorDepth"}, {1, "out_normalMetallic"}, {2, "out_emissiveRoughness"},
          {3, "outClearcoatnormalClearcoat"}},
         {{"program38.frag", "in vec2 vp;"}}},
        {40,
         {"program40.frag"},
         std::vector<Group>{{605, 1, "bumpu", {0}}} + camera() +
             std::vector<Group>{{1023, 1, "deferredPassIndexFloat", {0}}} + fontplane() +
             std::vector<Group>{{600, 3, "geometry_numStairs", {10, 5, 5}},
                                {601, 1, "geometry_columniness", {0}},
                                {602, 3, "geometry_boxsizeOffset", {0, 0, 0}},
                                {603, 3, "geometry_rotation", {0, 0, 0}},
                                {604, 3, "geometry_blendSizeOffset", {0, 0, 0}}} +
             environment() + marcherSteps() + marcherView(true) +
             std::vector<Group>{{18, 1, "main_shading_edgeRoughnessFake", {5}},
                                {26, 1, "main_shading_normalRadius", {1}}} +
             shadingTail() +
             std::vector<Group>{{20, 1, "main_shadow_NumSteps", {0}},
                                {21, 1, "main_shadow_Offset", {0.05f}},
                                {22, 1, "main_shadow_MinStep", {0}},
                                {23, 1, "main_shadow_PenumbraAngle", {0}}} +
             nebula() + std::vector<Group>{{300, 1, "pulsetime", {0}}} + sky() +
             std::vector<Group>{{500, 3, "style_material_color", {0.02f, 0.02f, 0.02f}},
                                {501, 1, "style_material_metallicLines", {0.1f}},
                                {502, 1, "style_material_roughnessLines", {0.8f}},
                                {400, 3, "style_pulse_colorXY", {100, 10, 1}},
                                {401, 3, "style_pulse_colorXZ", {1, 10, 100}},
                                {402, 3, "style_pulse_colorYX", {50, 60, 10}},
                                {403, 3, "style_pulse_colorYZ", {50, 1, 60}},
                                {404, 3, "style_pulse_colorZX", {1, 90, 10}},
                                {405, 3, "style_pulse_colorZY", {40, 70, 1}},
                                {406, 3, "style_pulse_colorMultiplier", {10, 10, 10}},
                                {407, 3, "style_pulse_noiseScale", {10, 10, 10}},
                                {408, 1, "style_pulse_scramble1", {0}},
                                {409, 1, "style_pulse_scramble2", {0}},
                                {410, 1, "style_pulse_scramble3", {0}}} +
             sun() + testScene(),
         sceneExtras(),
         {{0, "Font", "sampler2D"}},
         {{0, "out_colorDepth"}, {1, "out_normals"}},
         {{"program40.frag", "in vec2 vp;"}}},
    };
}

// Turns a row into (location, component count) pairs in the order written: "102:1" gives one pair,
// 102 and 1. Each item must contain a colon with a number on both sides.
std::vector<std::pair<int, int>> tableGroups(const char* row)
{
    std::vector<std::pair<int, int>> groups;
    std::stringstream items(row);
    std::string item;
    // Extraction skips whitespace of any length, so the empty rows of programs 2 and 4 give an
    // empty list and no failed conversion.
    while (items >> item) {
        size_t colon = item.find(':');
        groups.emplace_back(std::stoi(item.substr(0, colon)), std::stoi(item.substr(colon + 1)));
    }
    return groups;
}

// Tells resources, which are placed by binding, from plain uniforms, which are placed by location.
// The prefix test takes sampler2D and sampler2DArray alike; a buffer block is known by its storage
// alone.
bool isResource(const Declaration& d)
{
    return d.storage == "buffer" ||
           (d.storage == "uniform" && (d.type.rfind("sampler", 0) == 0 || d.type.rfind("image", 0) == 0));
}

// Declarations of every stage of the program, each tagged with its file.
std::vector<std::pair<std::string, Declaration>> programDeclarations(const SpecialProgram& program)
{
    // Follows the order of program.stages, so the tests that keep the first declaration they meet
    // keep the one from the earliest stage.
    std::vector<std::pair<std::string, Declaration>> all;
    for (const char* stage : program.stages) {
        const char* text = assembledShaderSource(stage);
        // An absent stage is passed over here so that parsing never gets a null pointer.
        // StageFilesExist is the test that reports it.
        if (text == nullptr)
            continue;
        for (const Declaration& d : parseDeclarations(text))
            all.emplace_back(stage, d);
    }
    return all;
}

// The uniforms with a location, over all stages; the first declaration of each.
std::map<int, Declaration> uniformsByLocation(const SpecialProgram& program)
{
    std::map<int, Declaration> uniforms;
    // A negative location means that the declaration gave none, as with samplers that have only a
    // binding.
    for (const auto& [stage, d] : programDeclarations(program))
        if (d.storage == "uniform" && d.location >= 0)
            uniforms.emplace(d.location, d);
    return uniforms;
}

// Carries no state of its own; it lets every TEST_P below run once for each entry of
// specialPrograms.
class SpecialProgramInterface : public ::testing::TestWithParam<SpecialProgram> {};

TEST_P(SpecialProgramInterface, StageFilesExist)
{
    for (const char* stage : GetParam().stages)
        EXPECT_NE(assembledShaderSource(stage), nullptr) << stage;
}

TEST_P(SpecialProgramInterface, GroupsMatchTheProgramTable)
{
    const SpecialProgram& program = GetParam();
    auto row = kTable.find(program.number);
    // Stops before the iterator is used, so a program without a table row fails cleanly.
    ASSERT_TRUE(row != kTable.end());

    // The named list above is a second copy of the table row.
    std::vector<std::pair<int, int>> expected = tableGroups(row->second.first);
    std::vector<std::pair<int, int>> named;
    for (const Group& g : program.groups)
        named.emplace_back(g.location, g.components);
    // The check has two links: the named list must equal the table row, and below each named group
    // must match the shader. Together they tie the shader to the table. For program 1 both sides
    // are (200, 1), (201, 1).
    EXPECT_EQ(named, expected);

    const std::map<int, Declaration> uniforms = uniformsByLocation(program);

    for (const Group& g : program.groups) {
        SCOPED_TRACE(g.name);
        auto it = uniforms.find(g.location);
        // Ends the whole test for this program, because the next line dereferences the iterator.
        // Later groups are not examined until this one is found.
        ASSERT_TRUE(it != uniforms.end()) << "no uniform at location " << g.location;
        expectDeclaresGroup(it->second, g);
    }
}

TEST_P(SpecialProgramInterface, OtherUniformsHaveTheirTypesAndDefaults)
{
    const SpecialProgram& program = GetParam();
    const std::map<int, Declaration> uniforms = uniformsByLocation(program);

    for (const Extra& e : program.extras) {
        SCOPED_TRACE(e.name);
        auto it = uniforms.find(e.location);
        ASSERT_TRUE(it != uniforms.end()) << "no uniform at location " << e.location;
        EXPECT_EQ(it->second.name, e.name);
        EXPECT_EQ(it->second.type, e.type);
        // Requires that the shader has no initializer at all, which is stricter than expecting
        // zeros.
        if (!e.defaultValue) {
            EXPECT_EQ(it->second.initializer, "");
        } else if (!e.defaultValue->empty()) {
            // An absent initializer reads as zeros, so an expected Values{0} accepts both "no
            // initializer" and an explicit zero. An initializer that cannot be read as plain
            // numbers gives no value and so fails the comparison, with its text in the message.
            EXPECT_EQ(initializerValues(it->second.initializer, e.defaultValue->size()), e.defaultValue)
                << "initializer \"" << it->second.initializer << "\"";
        }
    }
    // Selected by number because location 1013 is an int in programs 38 and 40. The initializer is
    // compared as text, since it is not a list of components.
    if (program.number == 6 || program.number == 7) {
        auto it = uniforms.find(1013);
        ASSERT_TRUE(it != uniforms.end());
        EXPECT_EQ(it->second.initializer, "mat4(1.0)");
    }
}

TEST_P(SpecialProgramInterface, ResourcesSitOnTheirUnits)
{
    const SpecialProgram& program = GetParam();
    // Keyed by kind and unit together, because texture, image and buffer units are numbered
    // separately. In program 1 heightPyramid and target both have unit 0 without a clash.
    std::map<std::pair<Kind, int>, Declaration> declared;
    for (const auto& [stage, d] : programDeclarations(program)) {
        if (!isResource(d))
            continue;
        EXPECT_GE(d.binding, 0) << d.name << " has no explicit binding";
        // Several stages may declare the same resource, so meeting a key twice is an error only
        // when the names differ. The first declaration is the one kept for the type check.
        auto [it, inserted] = declared.emplace(std::make_pair(resourceKind(d), d.binding), d);
        if (!inserted) {
            EXPECT_EQ(it->second.name, d.name) << "two resources on one unit";
        }
    }

    for (const Resource& r : program.resources) {
        SCOPED_TRACE(r.name);
        auto it = declared.find({resourceKind(r), r.unit});
        ASSERT_TRUE(it != declared.end()) << "nothing at unit " << r.unit;
        EXPECT_EQ(it->second.name, r.name);
        EXPECT_EQ(it->second.type, r.type);
    }
    // Every expected resource has been found by now, so a larger count means that the shader
    // declares one that is not listed.
    EXPECT_EQ(declared.size(), program.resources.size()) << "resources beyond the expected ones";

    // The binding list serves the resources in order.
    if (program.declarationsFollowBindingList) {
        // The order of the list counts here, not just its members. For program 3 the resources on
        // units 1, 3, 4 and then image unit 0 must give exactly 1, 3, 4, 0.
        EXPECT_EQ(bindingList(program.resources), kTable.at(program.number).second);
    }
}

TEST_P(SpecialProgramInterface, OutputsAreAtTheirLocations)
{
    const SpecialProgram& program = GetParam();
    // Only the last stage writes the program's outputs; what earlier stages declare as out is
    // input for the next stage.
    const char* last = program.stages.back();
    const char* text = assembledShaderSource(last);
    ASSERT_NE(text, nullptr);
    expectOutputs(parseDeclarations(text), program.outputs);
}

// A uniform that several stages declare is one uniform after linking, so
// its declarations must agree.
TEST_P(SpecialProgramInterface, StagesDeclareSharedUniformsAlike)
{
    // Maps a location to the stage that declared it first and to that declaration, so a failure
    // can name both files.
    std::map<int, std::pair<std::string, Declaration>> first;
    for (const auto& [stage, d] : programDeclarations(GetParam())) {
        if (d.storage != "uniform" || d.location < 0)
            continue;
        // When the location is taken, emplace returns the entry already there. Comparing each
        // later declaration with that first one is enough to show that all of them agree.
        auto [it, inserted] = first.emplace(d.location, std::make_pair(stage, d));
        if (inserted)
            continue;
        const Declaration& other = it->second.second;
        SCOPED_TRACE(stage + " and " + it->second.first + ", location " + std::to_string(d.location));
        EXPECT_EQ(d.name, other.name);
        EXPECT_EQ(d.type, other.type);
        // Compared as text and not as numbers, so the stages have to write a default the same way.
        EXPECT_EQ(d.initializer, other.initializer);
    }
}

TEST_P(SpecialProgramInterface, StagesCarryTheirLayouts)
{
    for (const auto& [stage, layout] : GetParam().layouts) {
        const char* text = assembledShaderSource(stage);
        ASSERT_NE(text, nullptr) << stage;
        // Comments are stripped first so that a commented-out layout does not count, and both
        // sides go through withoutSpaces so that formatting does not decide the match.
        EXPECT_NE(withoutSpaces(stripComments(text)).find(withoutSpaces(layout)), std::string::npos)
            << stage << " lacks " << layout;
    }
}

// The locations the operators set themselves have one meaning everywhere.
TEST_P(SpecialProgramInterface, ReservedLocationsHaveTheirTypes)
{
    const auto& reserved = reservedLocations();
    for (const auto& [stage, d] : programDeclarations(GetParam())) {
        // Skips stage outputs, whose locations are numbered separately from those of uniforms.
        if (d.storage != "uniform")
            continue;
        auto it = reserved.find(d.location);
        // A program need not declare a reserved location, but if it does, both the type and the
        // name are fixed.
        if (it != reserved.end()) {
            EXPECT_EQ(d.type, it->second.first) << stage << ": " << d.name;
            EXPECT_EQ(d.name, it->second.second) << stage;
        }
        // Only the type is fixed for this location; the name is left free.
        if (d.location == 100) {
            EXPECT_EQ(d.type, "int") << stage << ": " << d.name;
        }
    }
}

// The list is evaluated once, when the tests are registered. The last argument names each instance
// by program number, such as "program38", instead of by index; GoogleTest requires these names to
// be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Programs, SpecialProgramInterface, ::testing::ValuesIn(specialPrograms()),
                         [](const ::testing::TestParamInfo<SpecialProgram>& info) {
                             return "program" + std::to_string(info.param.number);
                         });

// The parser, on declarations of the shapes these sources use.
TEST(SpecialProgramParser, ReadsQualifiedImagesArraysAndBufferBlocks)
{
    // One line for each shape: a format qualifier next to the binding, an array, a block with an
    // unsized member, an initializer with a comma inside, a commented-out uniform, a layout
    // without a name, and an output.
    const std::string source = "layout(binding = 0, rgba16f) uniform writeonly image2D target;\n"
                               "layout(location = 300) uniform mat4 boneMatrices[16];\n"
                               "layout(std430, binding = 3) buffer edges { vec4 normalsAndTs[]; };\n"
                               "layout(location = 99) uniform ivec2 GRIDSIZE = ivec2(1024, 1024);\n"
                               "// layout(location = 7) uniform float commented = 1.0;\n"
                               "layout(local_size_x = 32, local_size_y = 32) in;\n"
                               "layout(location = 2) out vec4 o;\n";
    std::vector<Declaration> decls = parseDeclarations(source);
    // Seven source lines give five declarations: the commented-out uniform and the local_size
    // layout, which declares no variable, are dropped.
    ASSERT_EQ(decls.size(), 5u);
    EXPECT_EQ(decls[0].type, "image2D");
    EXPECT_EQ(decls[0].name, "target");
    EXPECT_EQ(decls[0].binding, 0);
    EXPECT_EQ(resourceKind(decls[0]), Kind::Image);
    // The array size is not part of the name.
    EXPECT_EQ(decls[1].name, "boneMatrices");
    EXPECT_EQ(decls[1].location, 300);
    // Buffer blocks come after the other declarations, so edges, third in the source, is at index
    // 4 and GRIDSIZE moves up to index 2. Code that uses the result must not rely on pure source
    // order.
    EXPECT_EQ(decls[2].name, "GRIDSIZE");
    EXPECT_EQ(initializerValues(decls[2].initializer, 2), (Values{1024, 1024}));
    EXPECT_EQ(decls[3].storage, "out");
    EXPECT_EQ(decls[3].location, 2);
    EXPECT_EQ(decls[4].storage, "buffer");
    EXPECT_EQ(decls[4].name, "edges");
    EXPECT_EQ(decls[4].binding, 3);
    EXPECT_EQ(resourceKind(decls[4]), Kind::Buffer);
}

TEST(SpecialProgramParser, ReadsInitializersAndRejectsExpressions)
{
    // An absent initializer counts as zeros, in line with GLSL, where a uniform without one starts
    // at zero.
    EXPECT_EQ(initializerValues("", 3), (Values{0, 0, 0}));
    EXPECT_EQ(initializerValues("vec3(0.05,0.1,0.15)", 3), (Values{0.05f, 0.1f, 0.15f}));
    // A constructor with a single value spreads it over all components.
    EXPECT_EQ(initializerValues("vec4(0.5)", 4), (Values{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(initializerValues("-1.0", 1), (Values{-1}));
    // Two values for three components, a trailing comma and a function call all give an empty
    // optional rather than a partial or guessed result.
    EXPECT_FALSE(initializerValues("vec3(1.0,2.0)", 3));
    EXPECT_FALSE(initializerValues("vec3(1.0,)", 3));
    EXPECT_FALSE(initializerValues("sqrt(2.0)", 1));
    EXPECT_EQ(tableGroups("1:3 4:1"), (std::vector<std::pair<int, int>>{{1, 3}, {4, 1}}));
}

} // namespace
