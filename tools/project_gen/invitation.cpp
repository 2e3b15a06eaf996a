#include "tools/project_gen/invitation.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graph/node.h"

namespace {

std::vector<std::string>* gProblems = nullptr;

void problem(std::string message)
{
    gProblems->push_back(std::move(message));
}

// The float whose shortest decimal form is `text`, as a word. Writing the
// constants this way keeps them exact: "3.5920002" is not the float nearest
// to 3.592 but the one printed as 3.5920002.
uint32_t f(const char* text)
{
    char* end = nullptr;
    float v = std::strtof(text, &end);
    if (end == text || *end != '\0') {
        problem(std::string("not a number: ") + text);
        return 0;
    }
    char shortest[64];
    auto res = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::fixed);
    if (std::string(shortest, res.ptr) != text)
        problem(std::string(text) + " is not the shortest form of its float (" + std::string(shortest, res.ptr) + ")");
    return std::bit_cast<uint32_t>(v);
}

// The fade's "zero": the word whose bits are the integer 18, a denormal of
// about 2.5e-44, in effect 0.
constexpr uint32_t kFadeZero = 18;

constexpr int32_t T(ParamType t) { return static_cast<int32_t>(t); }
constexpr int32_t K(NodeKind k) { return static_cast<int32_t>(k); }

// Inputs.
InputDesc F(const char* v) { return {T(ParamType::Float), -1, f(v)}; }
InputDesc I(int32_t v) { return {T(ParamType::Int), -1, static_cast<uint32_t>(v)}; }
// Program numbers travel in the float stream as integer bit patterns.
InputDesc Prog(int32_t program) { return {T(ParamType::Program), -1, static_cast<uint32_t>(program)}; }
InputDesc L(ParamType t, int32_t node, uint32_t output) { return {T(t), node, output}; }
InputDesc LF(int32_t node, uint32_t output) { return L(ParamType::Float, node, output); }
// The screen: framebuffer 0, unlinked, but with a source other than -1 so
// that the clear counts it as a framebuffer it may draw into.
InputDesc Screen() { return {T(ParamType::Framebuffer), kScreenSource, 0}; }

// Outputs.
OutputDesc O(ParamType t, int32_t passThrough = -1) { return {T(t), passThrough}; }
std::vector<OutputDesc> floats(int n) { return std::vector<OutputDesc>(static_cast<size_t>(n), O(ParamType::Float)); }
// Drawing nodes hand their framebuffer, width and height on.
std::vector<OutputDesc> chain(int32_t fb)
{
    return {O(ParamType::Framebuffer, fb), O(ParamType::Int, fb + 1), O(ParamType::Int, fb + 2)};
}
std::vector<OutputDesc> attachment()
{
    return {O(ParamType::Texture), O(ParamType::Framebuffer, 1), O(ParamType::Int, 2), O(ParamType::Int, 3)};
}
std::vector<OutputDesc> target() { return {O(ParamType::Framebuffer), O(ParamType::Int), O(ParamType::Int)}; }

std::vector<InputDesc> linkedFloats(int32_t node, uint32_t first, int n)
{
    std::vector<InputDesc> v;
    for (int i = 0; i < n; ++i)
        v.push_back(LF(node, first + static_cast<uint32_t>(i)));
    return v;
}
std::vector<InputDesc> operator+(std::vector<InputDesc> a, const std::vector<InputDesc>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------- clips

constexpr int32_t kLinear = 1;
constexpr int32_t kHermite = 4;
constexpr int32_t kSet = 0;

// Camera outputs 0-9: cam_pos, cam_dir, cam_up, cam_fov.
struct CameraKey {
    int clip;
    const char* time;
    int8_t flags;
    const char* values[10];
};
const CameraKey kCameraKeys[] = {
    {0, "1", 0, {"-22.902822", "4.0338244", "-10.637422", "0.0029724361", "-0.9298802", "0.3678507", "-0.051275317", "0.3672267", "0.92871714", "40"}},
    {0, "8", 0, {"-22.902822", "4.0338244", "-10.637422", "-0.021936608", "-0.62760836", "0.7782201", "-0.043325435", "0.7782729", "0.6264297", "40"}},
    {1, "1.4867551", 127, {"-10.251385", "0.0014446937", "-10.114704", "0.9823873", "-0.18655418", "-0.010621773", "0.18668522", "0.9823328", "0.013076712", "40"}},
    {1, "2", 0, {"-10.251385", "0.0014446937", "-10.114704", "0.9823873", "-0.18655418", "-0.010621773", "0.18668522", "0.9823328", "0.013076712", "40"}},
    {1, "7", 0, {"-10.251385", "0.0014446937", "-10.114704", "0.94562936", "-0.11784406", "0.30314684", "0.121757746", "0.99254155", "0.006028193", "40"}},
    {2, "1", 0, {"-4.17521", "0.409657", "13.720105", "0.41922757", "-0.3080563", "0.8540197", "0.11006236", "0.95098037", "0.28900307", "40"}},
    {2, "7", 0, {"-2.6061754", "-0.5299305", "17.21076", "0.16191731", "-0.07449128", "0.98398876", "0.019339083", "0.9971949", "0.07230874", "40"}},
    {3, "1", 0, {"2.5956044", "0.25578132", "7.0287466", "-0.1253408", "-0.06542979", "0.98995394", "-0.0020736994", "0.9978381", "0.06568833", "40"}},
    {3, "7", 0, {"2.597997", "-0.89557016", "6.9529524", "-0.024060931", "-0.21400666", "0.97653586", "0.00048665193", "0.976816", "0.21408005", "40"}},
    {4, "1", 0, {"4.9273744", "-1.1094544", "3.5941997", "-0.4247301", "-0.053478185", "0.9037393", "-0.038789146", "0.9984121", "0.04085066", "40"}},
    {4, "15", 0, {"6.594062", "-1.0837547", "7.0872574", "-0.8023114", "-0.031400923", "0.5960793", "-0.020167619", "0.9994712", "0.025506016", "40"}},
    {5, "1", 0, {"6.610212", "9.182903", "13.258801", "-0.3656437", "-0.92745125", "0.07835156", "-0.87737185", "0.3715481", "0.3035963", "40"}},
    {5, "15", 0, {"-1.4927948", "11.05906", "11.605417", "0.17951596", "-0.9820522", "-0.057858396", "-0.98337585", "-0.18076907", "0.0171627", "40"}},
    // Shot 6 returns to the poses of shot 0 (copied below).
    {7, "3", 0, {"6.610212", "9.182903", "13.258801", "-0.3656437", "-0.92745125", "0.07835156", "-0.87737185", "0.3715481", "0.3035963", "40"}},
    // Beyond the shot's end (16 s): the pose is never quite reached.
    {7, "17", 0, {"-1.6040262", "11.080106", "14.102897", "0.112165034", "-0.9936826", "0.0037590805", "-0.9883508", "-0.111953214", "-0.10309829", "40"}},
    {8, "1", 0, {"2.7925107", "1.3468567", "24.777828", "-0.3869095", "-0.24040574", "-0.89022815", "-0.13520648", "0.9697732", "-0.20312361", "40"}},
    {8, "14", 0, {"-1.4309014", "-0.6551223", "15.622549", "0.119307324", "-0.09985964", "-0.98782283", "0.048647434", "0.9943222", "-0.09464112", "40"}},
    {9, "1", 0, {"-4.8027654", "10.662573", "13.158647", "-0.047771245", "-0.9987703", "0.013264669", "-0.005865527", "-0.012999102", "-0.9998983", "52.581367"}},
    {9, "15", 0, {"-3.819487", "10.857425", "3.9592364", "-0.032143872", "-0.9973532", "0.06521849", "-0.0011329926", "-0.06521581", "-0.99787056", "52.581367"}},
};

// The ten shots (seconds within the 128-second cycle); the first starts at -0.0.
const char* const kShotStart[10] = {"-0", "9", "17", "25", "33", "48", "64", "79", "95", "111"};
const char* const kShotLength[10] = {"9", "8", "8", "8", "15", "16", "15", "16", "16", "17"};

// Fade (output 14): in over the first second, hold 0.875, out to zero at the
// shot's end; the last two keys share a time, so the segment between them
// has zero length (the last second of the cycle gives NaN).
const char* const kFadeTimes[10][5] = {
    {"-0.0654726", "1", "8", "9", "9"},   {"-0.0654726", "1", "7", "8", "8"},
    {"-0.0654726", "1", "7", "8", "8"},   {"-0.0654726", "1", "7", "8", "8"},
    {"-0.0654726", "1", "14", "15", "15"}, {"-0.0654726", "1", "14", "16", "16"},
    {"-0.0654726", "1", "14", "15", "15"}, {"-0.0654726", "1", "15", "16", "16"},
    {"-0.0654726", "1", "15", "16", "16"}, {"-0.0654726", "1", "15", "16", "16"},
};
const int8_t kFadeFlags[5] = {51, 51, 51, 0, 0};

// Overlay strength of the grading (output 10).
struct ScalarKey {
    const char* time;
    const char* value;
};
struct ScalarClip {
    const char* start;
    const char* duration;
    std::vector<ScalarKey> keys;
};
const ScalarClip kOverlayClips[] = {
    {"-95", "104", {{"97", "0"}}},
    {"9", "8", {{"2", "0"}}},
    {"17", "8", {{"2", "0"}}},
    {"25", "8", {{"2", "0"}}},
    {"33", "31", {{"0", "0"}, {"3", "0.5"}, {"7", "0.8"}, {"14", "0.8"}}},
    {"64", "15", {{"2", "0"}}},
    {"79", "49", {{"15", "0.8"}}},
};

// Text scroll (outputs 11, 12, 13 = rows 1, 2, 3): right of the screen for
// the first shots, then a Hermite glide through six resting pages.
struct ScrollKey {
    const char* time;
    const char* rows[3];
    int8_t flags;
};
const ScrollKey kScrollKeys[] = {
    {"1", {"2.6910002", "2.6910002", "2.6910002"}, 0},
    {"6", {"2.6910002", "2.6910002", "2.6910002"}, 0},
    {"9", {"0.05", "0.05", "0.05"}, 1},
    {"13", {"0.05", "0.05", "0.05"}, 2},
    {"20", {"-1.8370001", "-1.8370001", "-1.8370001"}, 1},
    {"28", {"-1.845", "-1.845", "-1.845"}, 2},
    {"30", {"-2.903", "-2.903", "-2.903"}, 0},
    {"33.843414", {"-3.1290002", "-3.1290002", "-3.1290002"}, 61},
    {"44", {"-3.1290002", "-3.1290002", "-3.1290002"}, 2},
    {"46", {"-5.0140004", "-5.0140004", "-5.0140004"}, 0},
    {"48", {"-6.91", "-6.9010005", "-6.917"}, 0},
    {"60", {"-6.91", "-6.901", "-6.917"}, 2},
    {"62", {"-8.268001", "-8.268001", "-8.268001"}, 0},
    {"64", {"-10.012", "-10", "-10"}, 1},
    {"75", {"-10.012", "-10", "-10.093"}, 2},
    {"77", {"-10.830001", "-10.830001", "-10.830001"}, 0},
    {"78", {"-12.843", "-12.843", "-12.843"}, 0},
    {"79.04823", {"-12.849001", "-12.849001", "-12.849001"}, 115},
    {"92", {"-12.849001", "-12.849001", "-12.849001"}, 2},
    {"95", {"-15", "-15", "-15"}, 0},
};
const char* const kScrollHoldStart[4] = {"-0", "9", "17", "25"};
const char* const kScrollHoldLength[4] = {"9", "8", "8", "8"};

// Scene colours: fogColor (outputs 15-17) and lineColor (outputs 18-20),
// two tracks with the same key times and flags.
struct ColourKey {
    int clip;
    const char* time;
    const char* fog[3];
    const char* line[3];
    int8_t flags;
};
const ColourKey kColourKeys[] = {
    {32, "0", {"0.1", "0.2", "0.4"}, {"4.9349947", "3.8646877", "0.012170454"}, 0},
    {32, "5", {"0.1", "0.2", "0.4"}, {"1.0514468", "0.43443725", "1.199018"}, 80},
    {32, "7", {"0.1", "0.2", "0.4"}, {"1.0514468", "0.43443725", "1.199018"}, 112},
    {33, "0", {"0.1", "0.2", "0.4"}, {"1.0514468", "0.43443725", "1.199018"}, -16},
    {33, "7", {"0.1", "0.2", "0.4"}, {"1", "0", "1"}, 0},
    {33, "13.986611", {"0.1", "0.2", "0.4"}, {"1", "0", "1"}, -112},
    {34, "0", {"0.1", "0.2", "0.4"}, {"1.0514468", "0.43443725", "1.199018"}, -16},
    {34, "5.4714384", {"0.40000004", "0.175", "0.074"}, {"0.14422826", "0.4822586", "1"}, -96},
    {34, "14", {"0.40000004", "0.2567526", "0.034521934"}, {"0.14422826", "0.4822586", "1"}, 0},
    {34, "19", {"0.40000004", "0.257", "0.035"}, {"0.081799194", "0.048158288", "0.74170524"}, 0},
    {34, "29.913479", {"0.40000004", "0.17435218", "0.07439633"}, {"0.081799194", "0.048158288", "0.74170524"}, 16},
    {34, "34.04328", {"0.99473745", "1.3914049", "0.43799248"}, {"0.52166253", "0.78344613", "1.3914049"}, -96},
    {34, "45", {"0.99473745", "1.3914049", "0.43799248"}, {"0.52166253", "0.78344613", "1.3914049"}, -112},
    {34, "49.477364", {"0.99473745", "1.3914049", "0.43799248"}, {"1.3914049", "0.11264867", "0.05286534"}, -16},
    {34, "61", {"0.99473745", "1.3914049", "0.43799248"}, {"1.3914049", "0.11264867", "0.05286534"}, 0},
};
struct ColourClip {
    int clip;
    const char* start;
    const char* duration;
};
const ColourClip kColourClips[] = {{32, "0", "9"}, {33, "9", "54"}, {34, "63", "65"}};

ClipDesc clip(const char* start, const char* duration, int32_t interpolation)
{
    return {f(start), f(duration), interpolation, kSet, {}};
}

std::vector<ClipDesc> clips()
{
    std::vector<ClipDesc> all;

    // 0-9: one camera track per shot.
    for (int shot = 0; shot < 10; ++shot) {
        ClipDesc c = clip(kShotStart[shot], kShotLength[shot], kLinear);
        TrackDesc track{0, 10, {}};
        const int source = shot == 6 ? 0 : shot;
        for (const CameraKey& k : kCameraKeys) {
            if (k.clip != source)
                continue;
            KeyDesc key{f(k.time), k.flags, {}};
            for (const char* v : k.values)
                key.values.push_back(f(v));
            track.keys.push_back(key);
        }
        c.tracks.push_back(track);
        all.push_back(c);
    }

    // 10-19: the fade of each shot.
    for (int shot = 0; shot < 10; ++shot) {
        ClipDesc c = clip(kShotStart[shot], kShotLength[shot], kLinear);
        TrackDesc track{14, 1, {}};
        const uint32_t fadeValues[5] = {kFadeZero, f("0.875"), f("0.875"), kFadeZero, f("0.875")};
        for (int k = 0; k < 5; ++k)
            track.keys.push_back({f(kFadeTimes[shot][k]), kFadeFlags[k], {fadeValues[k]}});
        c.tracks.push_back(track);
        all.push_back(c);
    }

    // 20-26: overlay strength.
    for (const ScalarClip& s : kOverlayClips) {
        ClipDesc c = clip(s.start, s.duration, kLinear);
        TrackDesc track{10, 1, {}};
        for (const ScalarKey& k : s.keys)
            track.keys.push_back({f(k.time), 0, {f(k.value)}});
        c.tracks.push_back(track);
        all.push_back(c);
    }

    // 27-30: every row waits right of the screen.
    for (int i = 0; i < 4; ++i) {
        ClipDesc c = clip(kScrollHoldStart[i], kScrollHoldLength[i], kLinear);
        for (int row = 0; row < 3; ++row)
            c.tracks.push_back({11 + row, 1, {{f("3"), 0, {f("2.6910002")}}}});
        all.push_back(c);
    }

    // 31: the scroll through the pages.
    {
        ClipDesc c = clip("33", "95", kHermite);
        for (int row = 0; row < 3; ++row) {
            TrackDesc track{11 + row, 1, {}};
            for (const ScrollKey& k : kScrollKeys)
                track.keys.push_back({f(k.time), k.flags, {f(k.rows[row])}});
            c.tracks.push_back(track);
        }
        all.push_back(c);
    }

    // 32-34: scene colours.
    for (const ColourClip& cc : kColourClips) {
        ClipDesc c = clip(cc.start, cc.duration, kLinear);
        TrackDesc fog{15, 3, {}};
        TrackDesc line{18, 3, {}};
        for (const ColourKey& k : kColourKeys) {
            if (k.clip != cc.clip)
                continue;
            fog.keys.push_back({f(k.time), k.flags, {f(k.fog[0]), f(k.fog[1]), f(k.fog[2])}});
            line.keys.push_back({f(k.time), k.flags, {f(k.line[0]), f(k.line[1]), f(k.line[2])}});
        }
        c.tracks.push_back(fog);
        c.tracks.push_back(line);
        all.push_back(c);
    }
    return all;
}

// ---------------------------------------------------------------- texts

// One text row: segments at fixed character columns, spaces between, so the
// three rows scrolled together line up into pages.
struct Segment {
    int column;
    const char* text;
};
struct TextRow {
    size_t length;
    std::vector<Segment> segments;
};

// The Lumenfold crew's monthly meeting. Pages: greeting; the reminder; the
// event (name / month and year / day and time); the programme; the closing
// line (two rows); the welcome note. The words are chosen for their width as
// much as their sense: each page must rest inside the screen while its
// neighbours stay off it, which the build checks (vx_text_layout_check).
// The greeting is wide (capitals) to keep page 2 off screen during page 1's
// rest; page 2 is narrow to keep page 3 clear of the right edge.
const TextRow kRows[3] = {
    {433,
     {{0, "DEAR CODERS,"},
      {59, "it is that time"},
      {137, "PIXELMOOT"},
      {225, "at the Old Tram Depot"},
      {320, "all are welcome"},
      {413, "see you at the depot"}}},
    {443,
     {{0, "MUSICIANS"},
      {57, "of the month; it's on"},
      {137, "August 2027"},
      {227, "bring your machines,"},
      {323, "as ever."},
      {423, "love, Lumenfold crew"}}},
    {454,
     {{0, "ARTISTS"},
      {62, "join our little party!"},
      {139, "Fri 13, 7pm"},
      {229, "demos, chip tunes, tea!"},
      {431, "info: lumenfold.example"}}},
};

std::string buildRow(int index, const TextRow& row)
{
    std::string s;
    const std::string name = "text row " + std::to_string(index + 1);
    for (const Segment& seg : row.segments) {
        const std::string text = seg.text;
        if (static_cast<size_t>(seg.column) < s.size() + (s.empty() ? 0 : 1))
            problem(name + ": segment \"" + text + "\" at column " + std::to_string(seg.column) +
                    " overlaps the previous one");
        if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.find("   ") != std::string::npos)
            problem(name + ": segment \"" + text + "\" must start and end with text and hold at most double spaces");
        for (char c : text)
            if (c < 0x20 || c > 0x7e)
                problem(name + ": segment \"" + text + "\" holds a character outside printable ASCII");
        s.resize(static_cast<size_t>(seg.column), ' ');
        s += text;
    }
    if (s.size() != row.length)
        problem(name + " is " + std::to_string(s.size()) + " characters long, not " + std::to_string(row.length));
    return s;
}

// ---------------------------------------------------------------- nodes

NodeDesc node(NodeKind kind, std::vector<InputDesc> inputs, std::vector<OutputDesc> outputs)
{
    NodeDesc n;
    n.kind = K(kind);
    n.inputs = std::move(inputs);
    n.outputs = std::move(outputs);
    return n;
}

std::vector<NodeDesc> nodes()
{
    using P = ParamType;
    const std::vector<InputDesc> textColour = linkedFloats(17, 0, 3);
    std::vector<NodeDesc> n(30);

    // Screen: clear to black (colour only), then the root composites onto it.
    n[0] = node(NodeKind::Clear, {F("0"), F("0"), F("0"), I(0), Screen(), I(1920), I(810)}, chain(4));
    // Scene target, cleared to blue; the scene pass draws into it.
    n[1] = node(NodeKind::Target, {I(1920), I(810), I(1), I(0)}, target());
    n[2] = node(NodeKind::Clear,
            {F("0"), F("0"), F("1"), I(0), L(P::Framebuffer, 1, 0), L(P::Int, 1, 1), L(P::Int, 1, 2)},
            chain(4));
    // Scene bloom: the target's texture, its pyramid, the composite back into it.
    n[3] = node(NodeKind::Attachment, {I(0), L(P::Framebuffer, 28, 0), L(P::Int, 28, 1), L(P::Int, 28, 2)},
            attachment());
    n[4] = node(NodeKind::Pass,
            {Prog(18), L(P::Texture, 3, 0), L(P::Texture, 6, 0), F("3.5920002"), F("-0.92600006"), F("0.2"),
             L(P::Framebuffer, 3, 1), L(P::Int, 3, 2), L(P::Int, 3, 3)},
            chain(6));
    n[5] = node(NodeKind::Attachment, {I(0), L(P::Framebuffer, 4, 0), L(P::Int, 4, 1), L(P::Int, 4, 2)},
            attachment());
    n[6] = node(NodeKind::Pyramid, {Prog(17), I(1920), I(810), L(P::Texture, 3, 0)}, {O(P::Texture)});
    // The ten camera values, bundled for the scene pass.
    n[7] = node(NodeKind::Group, linkedFloats(18, 0, 10), floats(10));
    // Text target, cleared to black, three rows drawn into it in a chain.
    n[8] = node(NodeKind::Target, {I(1920), I(810), I(1), I(0)}, target());
    n[9] = node(NodeKind::Clear,
            {F("0"), F("0"), F("0"), I(0), L(P::Framebuffer, 8, 0), L(P::Int, 8, 1), L(P::Int, 8, 2)},
            chain(4));
    n[10] = node(NodeKind::Text,
             std::vector<InputDesc>{LF(21, 0), F("0.282"), LF(23, 0)} + textColour +
                 std::vector<InputDesc>{F("0"), L(P::Framebuffer, 9, 0), L(P::Int, 9, 1), L(P::Int, 9, 2)},
             chain(7));
    n[11] = node(NodeKind::Attachment, {I(0), L(P::Framebuffer, 16, 0), L(P::Int, 16, 1), L(P::Int, 16, 2)},
             attachment());
    n[12] = node(NodeKind::Pyramid, {Prog(17), I(1920), I(810), L(P::Texture, 11, 0)}, {O(P::Texture)});
    // Root: graded scene plus the text's glow, letterboxed onto the screen.
    n[13] = node(NodeKind::Pass,
             {Prog(18), L(P::Texture, 14, 0), L(P::Texture, 12, 0), F("3.9650002"), F("1.6570001"),
              F("-0.39600003"), L(P::Framebuffer, 0, 0), L(P::Int, 0, 1), L(P::Int, 0, 2)},
             chain(6));
    // Colour grade with the per-shot fade as gain and the animated overlay.
    n[14] = node(NodeKind::TargetPass,
             {Prog(28), I(1920), I(810), L(P::Texture, 5, 0),
              F("1"), F("1"), F("1"),                       // lift
              F("1"), F("1"), F("1"),                       // gamma
              LF(24, 0), LF(24, 0), LF(24, 0),              // gain = fade
              F("1"), F("0"), F("1"),                       // saturation, vibrance, exposure
              F("1.0450001"), F("0.65000004"), F("1"),      // lift/gamma/gain saturation
              F("0"), F("0"), F("0"),                       // overlay A
              F("1.5344065"), F("1.6080441"), F("1.5299947"),  // overlay B
              F("0.058000002"), LF(26, 0),                  // overlay angle, strength
              F("1"), F("0.689"), F("0.32200003")},         // noise, vignette
             {O(P::Texture)});
    n[15] = node(NodeKind::Text,
             std::vector<InputDesc>{LF(20, 0), F("0"), LF(23, 0)} + textColour +
                 std::vector<InputDesc>{F("0"), L(P::Framebuffer, 10, 0), L(P::Int, 10, 1), L(P::Int, 10, 2)},
             chain(7));
    n[16] = node(NodeKind::Text,
             std::vector<InputDesc>{LF(22, 0), F("-0.30200002"), LF(23, 0)} + textColour +
                 std::vector<InputDesc>{F("0"), L(P::Framebuffer, 15, 0), L(P::Int, 15, 1), L(P::Int, 15, 2)},
             chain(7));
    // Text colour (the fourth value is unused).
    n[17] = node(NodeKind::Group, {F("0.62390983"), F("0.6195902"), F("0.50170195"), F("0")}, floats(4));
    // The animation: clip time in seconds, looping every 128 s.
    n[18] = node(NodeKind::Clip, {LF(29, 0), F("128")}, floats(21));
    n[18].clips = clips();
    n[19] = node(NodeKind::Time, {}, floats(1));
    // Text rows 2, 1, 3: scroll position plus the shared offset.
    n[20] = node(NodeKind::Add, {LF(18, 12), LF(25, 0)}, floats(1));
    n[21] = node(NodeKind::Add, {LF(18, 11), LF(25, 0)}, floats(1));
    n[22] = node(NodeKind::Add, {LF(18, 13), LF(25, 0)}, floats(1));
    n[23] = node(NodeKind::Group, {F("0.262")}, floats(1));       // text size
    n[24] = node(NodeKind::Group, {LF(18, 14)}, floats(1));       // fade
    n[25] = node(NodeKind::Group, {F("-0.86800003")}, floats(1)); // text offset
    n[26] = node(NodeKind::Group, {LF(18, 10)}, floats(1));       // overlay strength
    n[27] = node(NodeKind::Multiply, {LF(19, 0), F("0.263")}, floats(1));  // scene time
    // The scene: camera, fog and line colours, time; drawn into the scene target.
    n[28] = node(NodeKind::Pass,
             std::vector<InputDesc>{Prog(33)} + linkedFloats(7, 0, 10) + linkedFloats(18, 15, 6) +
                 std::vector<InputDesc>{LF(27, 0), L(P::Framebuffer, 2, 0), L(P::Int, 2, 1), L(P::Int, 2, 2)},
             chain(18));
    n[29] = node(NodeKind::Multiply, {LF(19, 0), F("0.5")}, floats(1));  // graph time to seconds

    n[10].text = buildRow(0, kRows[0]);
    n[15].text = buildRow(1, kRows[1]);
    n[16].text = buildRow(2, kRows[2]);
    return n;
}

}  // namespace

bool describeInvitation(ProjectDesc& project, std::vector<std::string>& problems)
{
    gProblems = &problems;
    project.endTime = std::bit_cast<float>(f("99999"));
    project.rootIndex = 13;
    project.nodes = nodes();
    gProblems = nullptr;
    return problems.empty();
}
