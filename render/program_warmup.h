// Warm-up of the programs the show draws with. Some drivers (Mesa's
// llvmpipe among them) compile a program for real only at its first draw,
// for the exact state of that draw: the framebuffer's format, blending,
// depth, and the kind of texture each sampler reads. The warm-up makes those
// first draws before the show starts, each into a small RGBA32F target (a
// pass that draws to the screen draws one pixel of the screen instead, which
// it clears again), with the show's blend and depth state left as they are,
// and with textures like the show's on the sampler units: a plain RGBA32F
// texture where a node reads a render target, a mipmapped one where it reads
// a pyramid (a pyramid reads both). Main thread, after compileAllPrograms.
#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

class NodeGraph;

// What a parameter binding unit holds in a warm-up draw.
enum class WarmUpBinding : uint8_t { Other, PlainTexture, PyramidTexture };

// The program number of a fixed-function draw (the text's glyphs).
inline constexpr int kFixedFunction = -1;

// One warm-up draw: a program (or kFixedFunction), what each of its binding
// units reads, and whether it draws to the screen.
struct WarmUpDraw {
    int program = -1;
    std::vector<WarmUpBinding> bindings;
    bool toScreen = false;

    bool operator==(const WarmUpDraw&) const = default;
    // Spelled out: the browser build's standard library has no <=> for vector.
    bool operator<(const WarmUpDraw& o) const
    {
        return std::tie(program, bindings, toScreen) < std::tie(o.program, o.bindings, o.toScreen);
    }
};

// The distinct draws the graph's drawing nodes will make, in program order,
// the fixed-function one first when the graph has text (nodes with a program
// number outside the table are left out). Needs the
// loaded graph only, so the progress bar can count the draws before the
// programs compile.
std::vector<WarmUpDraw> warmUpDrawsFor(NodeGraph& graph);

// Makes each draw once and waits for it (a program that did not compile is
// skipped); afterEach(k) follows draw k (the progress bar). Leaves the
// caller's program, active texture unit, draw and read framebuffers,
// viewport and clear colour as they were, and nothing bound on the texture
// units it used.
void warmUpPrograms(const std::vector<WarmUpDraw>& draws, const std::function<void(int)>& afterEach);

