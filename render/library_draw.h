// One fullscreen program of the library (8 to 41) drawn once on its own,
// outside the graph: into a target with one colour texture per output the
// fragment stage declares, with the program's declared defaults plus any
// given uniform values, pixelSize set for the target, and a built-in test
// image on the 2D texture target of every sampler unit. The first colour
// output is read back. Used by --render-program and the gallery.
// Not here: compiling (render/programs), parsing settings
// (render/uniform_settings), writing files (app/). Main thread, context current.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl_entry.h"
#include "render/uniform_settings.h"

inline constexpr int kFirstFullscreenProgram = 8;
// Largest picture drawn, in pixels: 8192 x 8192.
inline constexpr int64_t kMaxLibraryPixels = int64_t{8192} * 8192;

// True for 8..41: the shared vertex stage and one fragment stage.
bool isFullscreenProgram(int program);

// The file of program p's last stage (its fragment stage for 8..41).
const char* fragmentStageFile(int program);

// Highest `layout(location = N) out` of a fragment source, plus one; 0 when
// it declares none.
int fragmentOutputCount(std::string_view fragmentSource);

// A 256 x 256 RGBA32F image with a full mip chain: a colour gradient (red
// along x, green along y, blue falling along the diagonal) under an 8 x 8
// checker that darkens every other cell to 60 %, alpha 1. Linear
// mip-mapped filtering, edges clamped. Owns the texture.
class TestImage {
public:
    static constexpr int kSize = 256;
    TestImage();
    ~TestImage();
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;
    GLuint name() const { return name_; }

    // The texel colour of level 0 at (x, y), rows bottom-up.
    static void texel(int x, int y, float rgba[4]);

private:
    GLuint name_ = 0;
};

struct LibraryPicture {
    int width = 0;
    int height = 0;
    int outputCount = 0;
    std::vector<float> rgba;  // the first colour output, RGBA, rows bottom-up
};

// Draws compiled program `program` (8..41) once into a width x height target
// cleared to transparent black, with as many colour textures as the built-in
// fragment source declares outputs. Leaves blending, depth test, scissor
// test and face culling off, program 0 current and the units unbound. Returns false with one line in *error (no
// tag) when the program is not compiled, the size is above the driver's
// limits or kMaxLibraryPixels, or GL refuses the target or the draw.
bool drawLibraryProgram(int program, int width, int height, const std::vector<UniformValue>& values,
                        GLuint samplerImage, LibraryPicture* out, std::string* error);

// 8-bit RGB, rows top-down, from RGBA floats with rows bottom-up: each
// channel clamped to 0..1 and rounded (NaN gives 0); alpha is dropped.
// Empty when `rgba` does not hold width x height pixels.
std::vector<uint8_t> toRgb8TopDown(const std::vector<float>& rgba, int width, int height);
