// The Curves panel's arithmetic: the clip time a ClipNode reads, followed
// back from its link to show seconds, and each track's value on the clip's
// interpolation, held to what the loaded invitation's own ClipNode writes
// at the same moments.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "editor/model/clip_curves.h"
#include "graph/node.h"
#include "project/show_text.h"
#include "unit/project/invitation_fixture.h"

namespace {

constexpr int32_t kAnimation = 18;  // the invitation's ClipNode

ProjectDesc invitationDesc()
{
    ProjectDesc p;
    std::string error;
    EXPECT_TRUE(readShowText(std::string(embeddedProjectSource()), p, &error)) << error;
    return p;
}

InputDesc constant(float v)
{
    return {static_cast<int32_t>(ParamType::Float), -1, std::bit_cast<uint32_t>(v)};
}

InputDesc link(int32_t node, uint32_t output = 0)
{
    return {static_cast<int32_t>(ParamType::Float), node, output};
}

NodeDesc node(NodeKind kind, std::vector<InputDesc> inputs)
{
    NodeDesc n;
    n.kind = static_cast<int32_t>(kind);
    n.inputs = std::move(inputs);
    return n;
}

TEST(ClipCurves, TheClipClockFollowsTheLinkToShowSeconds)
{
    const std::optional<ClipClock> invitation = clipClockOf(invitationDesc(), kAnimation);
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->scale, 1.0) << "graph time (two a second) times 0.5";
    EXPECT_EQ(invitation->offset, 0.0);
    EXPECT_EQ(invitation->loop, 128.0f);
    EXPECT_FLOAT_EQ(invitation->clipTimeAt(130.0), 2.0f) << "wrapped";
    EXPECT_EQ(invitation->secondsOf(64.0), 64.0);

    // time 0, const 1, const 3, then the clip's time source at 3.
    const struct {
        const char* name;
        NodeDesc source;
        std::optional<ClipClock> expected;
    } cases[] = {
        {"a sum with a constant", node(NodeKind::Add, {link(0), constant(4.0f)}), ClipClock{2.0, 4.0, 0.0f}},
        {"a product, the constant first", node(NodeKind::Multiply, {constant(0.25f), link(0)}), ClipClock{0.5, 0, 0}},
        {"a group's pass-through", node(NodeKind::Group, {constant(7.0f), link(0)}), ClipClock{0.0, 7.0, 0.0f}},
        {"the product of two times", node(NodeKind::Multiply, {link(0), link(0)}), std::nullopt},
        {"a clip's output", node(NodeKind::Clip, {link(0), constant(0.0f)}), std::nullopt},
    };
    for (const auto& c : cases) {
        ProjectDesc p;
        p.nodes = {node(NodeKind::Time, {}), c.source, node(NodeKind::Clip, {link(1, 0), constant(0.0f)})};
        // The group's output 0 passes its input 0 (a constant); its output 1 the time.
        const std::optional<ClipClock> got = clipClockOf(p, 2);
        ASSERT_EQ(bool(got), bool(c.expected)) << c.name;
        if (got) {
            EXPECT_EQ(got->scale, c.expected->scale) << c.name;
            EXPECT_EQ(got->offset, c.expected->offset) << c.name;
        }
    }
    ProjectDesc looped;
    looped.nodes = {node(NodeKind::Time, {}), node(NodeKind::Clip, {link(0), link(0)})};
    EXPECT_FALSE(clipClockOf(looped, 1)) << "a loop length that moves";
    EXPECT_FALSE(clipClockOf(looped, 5)) << "no such node";
}

// Outputs 0 to 9 (the camera) are set by one clip at a time: the curve of
// that clip's track at a moment is what the node wrote then.
TEST(ClipCurves, ATracksCurveIsWhatTheNodeWrites)
{
    const ProjectDesc p = invitationDesc();
    const NodeDesc& clipNode = p.nodes[kAnimation];
    const ClipClock clock = *clipClockOf(p, kAnimation);
    for (double seconds : {0.5, 2.0, 4.5, 8.99, 12.3, 20.0, 40.0, 70.0, 100.0, 130.0}) {
        LoadedInvitation show;
        ASSERT_TRUE(show.loaded) << show.error;
        show.evaluateAt(seconds);
        const float t = clock.clipTimeAt(seconds);
        int compared = 0;
        for (const ClipDesc& clip : clipNode.clips)
            for (const TrackDesc& track : clip.tracks) {
                if (track.firstOutput != 0)
                    continue;
                for (int32_t j = 0; j < track.componentCount; ++j)
                    if (const std::optional<float> v = trackValueAt(clip, track, j, t)) {
                        EXPECT_NEAR(*v, show.output(kAnimation, j), 1e-4 * (1.0 + std::abs(*v)))
                            << seconds << " s, output " << j;
                        ++compared;
                    }
            }
        EXPECT_EQ(compared, 10) << "one clip sets the camera at " << seconds << " s";
    }
    // Not active: before a clip's start and from its end on.
    const ClipDesc& first = clipNode.clips[0];
    EXPECT_FALSE(trackValueAt(first, first.tracks[0], 0, 9.0f));
    EXPECT_FALSE(trackValueAt(first, first.tracks[0], 0, -1.0f));
    EXPECT_FALSE(trackValueAt(first, first.tracks[0], 10, 2.0f)) << "no such component";
}

}  // namespace
