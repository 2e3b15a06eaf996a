/*
 * Reads GLSL declarations with regular expressions and compares them with expected records through
 * gtest checks. Source text first loses its comments, then parseDeclarations turns each matching
 * declaration into a record whose initializer stays text until initializerValues makes floats of
 * it. The expect functions set those records against groups and outputs and report into the
 * running test. The remaining functions build the expected lists that several programs share;
 * their order matters, since callers compare them entry by entry. The only lasting state is
 * constant tables and patterns built on first use.
 */
#include "glsl_interface.h"

#include <gtest/gtest.h>

#include <regex>

namespace glsltest {

std::string stripComments(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string withoutSpaces(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"(\s+)"), "");
}

int layoutValue(const std::string& qualifiers, const char* key)
{
    std::smatch m;
    // The word boundary keeps the key from matching the tail of a longer word, and the optional
    // spaces accept both "location=3" and "location = 3".
    std::regex pattern(std::string("\\b") + key + "\\s*=\\s*(\\d+)");
    return std::regex_search(qualifiers, m, pattern) ? std::stoi(m[1]) : -1;
}

std::vector<Declaration> parseDeclarations(const std::string& source)
{
    // Groups are 1 the layout list, 2 storage, 3 memory qualifiers, 4 type, 5 name and 6
    // initializer. An array size is accepted but not recorded. A declaration that lists two names
    // before the semicolon does not match.
    static const std::regex variable(
        R"(layout\s*\(([^)]*)\)\s*(uniform|in|out)\s+((?:(?:readonly|writeonly|coherent|volatile|restrict)\s+)*)(\w+)\s+(\w+)\s*(?:\[\s*\d+\s*\])?\s*(?:=\s*([^;]*))?;)");
    static const std::regex block(R"(layout\s*\(([^)]*)\)\s*buffer\s+(\w+)\s*\{)");
    std::vector<Declaration> result;
    // Comments go first so that commented-out declarations are not found. The match iterators
    // below point into this string, so it must outlive both loops.
    const std::string text = stripComments(source);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), variable); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        Declaration d;
        d.storage = m[2];
        d.type = m[4];
        d.name = m[5];
        d.location = layoutValue(m[1], "location");
        d.binding = layoutValue(m[1], "binding");
        // Without an initializer group 6 is unmatched and converts to an empty string, which
        // initializerValues later reads as zeros.
        d.initializer = withoutSpaces(m[6]);
        result.push_back(d);
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        Declaration d;
        d.storage = "buffer";
        d.type = "buffer";
        d.name = m[2];
        d.binding = layoutValue(m[1], "binding");
        result.push_back(d);
    }
    return result;
}

// The 0 for other types makes an int uniform fail the component check of any group, as groups have
// 1 to 4.
int floatComponents(const std::string& type)
{
    static const std::map<std::string, int> counts = {{"float", 1}, {"vec2", 2}, {"vec3", 3}, {"vec4", 4}};
    auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

std::optional<Values> initializerValues(const std::string& initializer, size_t components)
{
    const std::string s = withoutSpaces(initializer);
    if (s.empty())
        return Values(components, 0.0f);
    std::smatch m;
    std::string args = s;
    // The match points into s, so the arguments go to a separate string. A nested constructor
    // passes here, but its parts then fail the number pattern.
    if (std::regex_match(s, m, std::regex(R"((?:float|int|i?vec[234])\((.*)\))")))
        args = m[1];
    static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?f?)");
    Values values;
    // Every item between commas must be a number, so an empty one (as in
    // "vec3(1.0,)") rejects the initializer.
    size_t start = 0;
    // The bound includes the end: after "1.0," start is 4, equal to the size, and one more pass
    // must see the empty item and reject it.
    while (start <= args.size()) {
        size_t comma = args.find(',', start);
        std::string item = args.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!std::regex_match(item, number))
            return std::nullopt;
        // The pattern allows a trailing f, at which stof simply stops.
        values.push_back(std::stof(item));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Spreads a single value: "vec4(0.5)" with 4 components gives four times 0.5. Two values for 3
    // components are not spread and fail below.
    if (values.size() == 1 && components > 1)
        values.assign(components, values[0]);
    if (values.size() != components)
        return std::nullopt;
    return values;
}

namespace {

Kind kindOfType(const std::string& type)
{
    if (type == "buffer")
        return Kind::Buffer;
    return type.rfind("image", 0) == 0 ? Kind::Image : Kind::Texture;
}

} // namespace

Kind resourceKind(const Declaration& d)
{
    return d.storage == "buffer" ? Kind::Buffer : kindOfType(d.type);
}

Kind resourceKind(const Resource& r)
{
    return kindOfType(r.type);
}

std::vector<int> bindingList(const std::vector<Resource>& resources)
{
    std::vector<int> listed;
    for (const Resource& r : resources)
        if (r.inBindingList)
            listed.push_back(r.unit);
    return listed;
}

void expectDeclaresGroup(const Declaration& d, const Group& g)
{
    EXPECT_EQ(d.name, g.name);
    EXPECT_EQ(floatComponents(d.type), g.components) << d.type;
    std::optional<Values> values = initializerValues(d.initializer, static_cast<size_t>(g.components));
    // Guards the dereferences below. A failed assertion returns from this helper only, so the
    // calling test goes on with its next group.
    ASSERT_TRUE(values) << "initializer \"" << d.initializer << "\"";
    ASSERT_EQ(values->size(), g.defaultValue.size());
    for (size_t i = 0; i < values->size(); ++i)
        EXPECT_FLOAT_EQ((*values)[i], g.defaultValue[i]) << "component " << i;
}

// The match is exact because locations must be unique, each expected output must be found, and the
// two counts must agree. The map points into decls and lives no longer than the call.
void expectOutputs(const std::vector<Declaration>& decls, const std::vector<Output>& outputs)
{
    std::map<int, const Declaration*> byLocation;
    for (const Declaration& d : decls) {
        if (d.storage == "out") {
            EXPECT_TRUE(byLocation.emplace(d.location, &d).second) << "two outputs at " << d.location;
        }
    }
    for (const Output& o : outputs) {
        auto it = byLocation.find(o.location);
        ASSERT_TRUE(it != byLocation.end()) << "no output at " << o.location;
        EXPECT_EQ(it->second->name, o.name);
        EXPECT_EQ(it->second->type, "vec4");
    }
    EXPECT_EQ(byLocation.size(), outputs.size());
}

const std::map<int, std::pair<std::string, std::string>>& reservedLocations()
{
    static const std::map<int, std::pair<std::string, std::string>> reserved = {
        {1000, {"vec2", "pixelSize"}}, {750, {"int", "level"}}, {751, {"int", "pass"}}};
    return reserved;
}

// ---- Shared uniform families ----------------------------------------------------------------

std::vector<Group> operator+(std::vector<Group> a, const std::vector<Group>& b)
{
    // The left operand is a copy, so chained sums leave their operands unchanged and keep the
    // order in which they are written.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Group> camera(int fovLocation)
{
    return {{1, 3, "cam_pos", {1, 1, 1}},
            {2, 3, "cam_dir", {0, 0, -1}},
            {3, 3, "cam_up", {0, 1, 0}},
            {fovLocation, 1, "cam_fov", {60}}};
}

// The size is last and optional because program 31 declares the sun without it. Its location is
// 667, as 665 belongs to the sky group.
std::vector<Group> sun(bool withSize)
{
    std::vector<Group> groups = {{660, 1, "sun_south", {0}},     {661, 1, "sun_tilt", {-0.5f}},
                                 {662, 1, "sun_period", {0.8f}}, {663, 3, "sun_color", {1, 1, 1}},
                                 {664, 1, "sun_strength", {800}}};
    if (withSize)
        groups.push_back({667, 1, "sun_sizeDegrees", {0.5f}});
    return groups;
}

std::vector<Group> sky()
{
    return {{650, 3, "skymodel_A", {0.82f, 0.82f, 0.7f}},     {651, 3, "skymodel_B", {0.78f, 0.75f, 0.52f}},
            {652, 3, "skymodel_C", {0.6f, 0.55f, 0.1f}},      {653, 3, "skymodel_D", {0.7f, 0.45f, 0.47f}},
            {654, 3, "skymodel_E", {0.2f, 0.3f, 0.95f}},      {655, 3, "skymodel_F", {0.522f, 0.520f, 0.498f}},
            {656, 3, "skymodel_G", {0.250f, 0.142f, 0.033f}}, {657, 3, "skymodel_H", {0.4f, 0.07f, 0.08f}},
            {658, 3, "skymodel_I", {0.684f, 0.682f, 0.673f}}, {659, 3, "skymodel_multiplier", {1, 1, 1}},
            {665, 1, "skymodel_cloudStrength", {1}}};
}

std::vector<Group> nebula()
{
    return {{570, 1, "nebula_enable", {0}},            {571, 1, "nebula_randseed", {0}},
            {572, 1, "nebula_frequency", {1}},         {573, 1, "nebula_colorSpread", {0.2f}},
            {574, 3, "nebula_ColorA", {0.077f, 0, 0}}, {575, 3, "nebula_ColorB", {0, 0.040f, 0}},
            {576, 3, "nebula_ColorC", {0, 0, 0.083f}}};
}

std::vector<Resource> lightProbes()
{
    std::vector<Resource> probes;
    for (int i = 0; i <= 10; ++i) {
        // Resource keeps bare pointers to its names, so they must be literals; a name composed in
        // a local string would dangle once the list is returned.
        static const char* names[] = {"roughness0", "roughness1", "roughness2", "roughness3",
                                      "roughness4", "roughness5", "roughness6", "roughness7",
                                      "roughness8", "roughness9", "roughness10"};
        probes.push_back({10 + i, names[i], "samplerCube", false});
    }
    return probes;
}

} // namespace glsltest
