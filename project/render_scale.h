// The size the show renders at. The project is authored for render targets
// of 1920 x 810; a render scale F makes them round(1920 F) x round(810 F)
// (0.25 <= F <= 2), and "screen" makes them the screen's letterbox
// (screenWidth x letterboxHeight), so a weak machine can draw fewer pixels
// and a large screen gets a sharp picture. The sizes are changed once, in
// the loaded graph's size constants (targets, passes, pyramids, clears), so
// the operators, pixelSize and the pyramid's levels follow on their own.
// Plain arithmetic on node inputs: no OpenGL here.
#pragma once
#include <cstdint>

class NodeGraph;

inline constexpr int32_t kAuthoredWidth = 1920;
inline constexpr int32_t kAuthoredHeight = 810;
inline constexpr double kMinRenderScale = 0.25;
inline constexpr double kMaxRenderScale = 2.0;

// What --scale asked for: a factor, or the screen's letterbox.
struct RenderScale {
    bool fitScreen = false;
    double factor = 1.0;  // used when !fitScreen
};

struct RenderSize {
    int32_t width = kAuthoredWidth;
    int32_t height = kAuthoredHeight;

    bool operator==(const RenderSize&) const = default;
    // Width against the authored width: the scale actually in effect.
    double factor() const { return static_cast<double>(width) / kAuthoredWidth; }
};

// The target size for `scale` on a screen whose letterbox is
// screenWidth x letterboxHeight. Never below 1 x 1.
RenderSize renderSizeFor(const RenderScale& scale, int32_t screenWidth, int32_t letterboxHeight);

// An authored size along one axis, moved to the render size: widths
// (authored against 1920) and heights (against 810) scale by their own axis,
// rounded to the nearest pixel. Sizes of 0 or less are left alone (they stay
// invalid); a positive size never becomes 0.
int32_t scaleWidth(int32_t authored, RenderSize size);
int32_t scaleHeight(int32_t authored, RenderSize size);

// Rewrites the width and height constants of the graph's drawing nodes for
// `size`: TargetNode inputs 0-1, TargetPassNode and PyramidNode inputs 1-2,
// and the last two inputs of ClearNode, PassNode and AttachmentNode, where
// they are unlinked int constants (a linked input holds an output index, and
// takes its size from its source). Returns how many inputs changed. At the
// authored size nothing changes.
int scaleProjectSizes(NodeGraph& graph, RenderSize size);
