// The passes of a blur pyramid: with the pyramid's program current, draws a
// horizontal then a vertical pass per mip level, for up to eight levels,
// ping-ponging between two targets whose level 0 is w x h. Pass (0, 0) reads
// `source`; every later pass reads what the previous one wrote. Sets the
// reserved `level`, `pass` and `pixelSize` uniforms; binds no parameters.
// Returns the target holding the finished levels (always `a`).
#pragma once
#include <cstdint>
#include <array>

#include <GL/gl.h>

class RenderTarget;

struct LevelSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const LevelSize&) const = default;
};

// The sizes the pyramid's levels are drawn at (their pixelSize), level 0
// first: each half the one before, truncated and raised to 1, for at most
// eight levels, ending early at the first 1 x 1 level. No allocation: the
// pyramid asks for them in every frame.
struct PyramidLevels {
    std::array<LevelSize, 8> sizes{};
    int count = 0;
};
PyramidLevels pyramidLevelSizes(uint32_t w, uint32_t h);

// Called while set after each piece of a pyramid's work: making each of its
// two targets, each target's mip chain, and every pass (the progress bar
// behind the first frame: one pyramid is the longest run of the show, and
// on a CPU renderer making its targets takes as long as its passes). It
// finds the draw framebuffer and viewport the pyramid was called with and
// may change the current program; the pyramid puts its own back.
using PyramidPassHook = void (*)(void* context);
void setPyramidPassHook(PyramidPassHook hook, void* context);
// Calls the hook, when set, and puts back the current program and texture
// unit 0 as active.
void pyramidStep();
// The most hook calls one pyramid run makes: two targets and two mip chains,
// then eight levels of two passes.
inline constexpr int kPyramidSteps = 4 + 16;

RenderTarget& drawBlurPyramid(RenderTarget& a, RenderTarget& b, GLuint source, uint32_t w, uint32_t h);
