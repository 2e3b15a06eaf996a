/*
 * Expresses a clip's time as a straight line over show seconds and evaluates its tracks at a given
 * clip time. clipClockOf walks the links backwards, with affineOf and outputOf calling each other
 * until they reach a constant or the time node; anything else ends in nullopt. trackValueAt is
 * independent of that walk and takes clip time directly.
 */
#include "editor/model/clip_curves.h"

#include <bit>
#include <cmath>

#include "graph/node.h"
#include "project/clip_node.h"

namespace {

constexpr int32_t kFloat = static_cast<int32_t>(ParamType::Float);
// Graph time runs at two units a second (graph/clock.h).
constexpr double kGraphUnitsPerSecond = 2.0;
// Links followed at most: a cycle is the loader's to refuse, not ours to hang on.
constexpr int kMaxDepth = 32;

// The value at second s is scale * s + offset; a constant has scale 0.
struct Affine {
    double scale = 0.0;
    double offset = 0.0;
};

std::optional<Affine> affineOf(const ProjectDesc& project, const InputDesc& in, int depth);

// Output `output` of node `index` as an affine function of show seconds.
std::optional<Affine> outputOf(const ProjectDesc& project, int32_t index, uint32_t output, int depth)
{
    if (depth > kMaxDepth || index < 0 || size_t(index) >= project.nodes.size())
        return std::nullopt;
    const NodeDesc& n = project.nodes[size_t(index)];
    const NodeKind kind = static_cast<NodeKind>(n.kind);
    if (kind == NodeKind::Time)
        return Affine{kGraphUnitsPerSecond, 0.0};
    // A group's output k is its input k, passed through unchanged.
    if (kind == NodeKind::Group && output < n.inputs.size())
        return affineOf(project, n.inputs[output], depth + 1);
    if ((kind == NodeKind::Add || kind == NodeKind::Multiply) && output == 0 && n.inputs.size() == 2) {
        const std::optional<Affine> a = affineOf(project, n.inputs[0], depth + 1);
        // Worked out only when a exists, so the one test of b below covers both.
        const std::optional<Affine> b = a ? affineOf(project, n.inputs[1], depth + 1) : std::nullopt;
        if (!b)
            return std::nullopt;
        if (kind == NodeKind::Add)
            return Affine{a->scale + b->scale, a->offset + b->offset};
        // A product stays affine only with a constant on one side.
        if (a->scale == 0.0)
            return Affine{b->scale * a->offset, b->offset * a->offset};
        // Time (scale 2, offset 0) times the constant 3 gives scale 6, offset 0. When both sides
        // vary the product is no straight line and falls through to nullopt.
        if (b->scale == 0.0)
            return Affine{a->scale * b->offset, a->offset * b->offset};
    }
    return std::nullopt;
}

std::optional<Affine> affineOf(const ProjectDesc& project, const InputDesc& in, int depth)
{
    if (in.type != kFloat)
        return std::nullopt;
    // Without a source, value holds the bits of a float constant; with one, it is the number of
    // the source's output.
    if (in.source < 0)
        return Affine{0.0, double(std::bit_cast<float>(in.value))};
    return outputOf(project, in.source, in.value, depth);
}

// The track as the loader gives it to the node.
void runtimeTrack(const TrackDesc& desc, ClipTrack& track)
{
    track.firstOutput = desc.firstOutput;
    track.componentCount = desc.componentCount;
    for (const KeyDesc& k : desc.keys) {
        ClipKey key;
        // The description stores floats as bit patterns, so they are reinterpreted, not converted.
        key.time = std::bit_cast<float>(k.time);
        key.flags = k.flags;
        for (uint32_t v : k.values)
            key.values.append(std::bit_cast<float>(v));
        track.keys.append(key);
    }
}

}  // namespace

float ClipClock::clipTimeAt(double seconds) const
{
    // The sum is made in double and narrowed once, before the wrap.
    return wrapClipTime(float(scale * seconds + offset), loop);
}

std::optional<double> ClipClock::secondsOf(double clipTime) const
{
    if (scale == 0.0)
        return std::nullopt;
    // With scale 2 and offset 4, clip time 10 is reached at second 3.
    return (clipTime - offset) / scale;
}

std::optional<ClipClock> clipClockOf(const ProjectDesc& project, int32_t clipNode)
{
    if (clipNode < 0 || size_t(clipNode) >= project.nodes.size())
        return std::nullopt;
    const NodeDesc& n = project.nodes[size_t(clipNode)];
    if (n.inputs.size() < 2)
        return std::nullopt;
    const std::optional<Affine> time = affineOf(project, n.inputs[0], 0);
    const std::optional<Affine> loop = affineOf(project, n.inputs[1], 0);
    // The loop length must be a constant, since ClipClock holds a single number for it.
    if (!time || !loop || loop->scale != 0.0)
        return std::nullopt;
    return ClipClock{time->scale, time->offset, float(loop->offset)};
}

std::optional<float> trackValueAt(const ClipDesc& clip, const TrackDesc& track, int32_t component, float clipTime)
{
    const float start = std::bit_cast<float>(clip.start);
    const float duration = std::bit_cast<float>(clip.duration);
    // Active as the node decides it, the end in double precision.
    if (component < 0 || component >= track.componentCount ||
        !(clipTime >= start && double(clipTime) < double(start) + double(duration)))
        return std::nullopt;
    ClipTrack played;
    runtimeTrack(track, played);
    TrackValues values{};
    // Key times count from the clip's start, so that is taken off first.
    InterpolateTrack(played, clip.interpolation, clipTime - start, values);
    return values[size_t(component)];
}
