/*
 * Draws one fullscreen program into a float target of its own and reads the first colour output
 * back to memory. drawLibraryProgram checks the program and size before it touches GL state, then
 * makes the target, sets the uniforms, binds one image to the sampler units, draws and reads back.
 * The program must already be compiled, and the image, such as a TestImage, stays the caller's.
 * toRgb8TopDown then turns the floats into bytes in the row order of picture files.
 */
#include "render/library_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "render/fullscreen.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/render_target.h"

namespace {

// Sampler units that get the test image; the library's 2D samplers use 0 to 7.
constexpr GLint kImageUnits = 32;

std::string hex(GLenum value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

std::string glErrorText(GLenum e)
{
    return "GL error " + hex(e);
}

// Forgets errors left by earlier calls, so that the checks below see only
// their own (bounded: a lost context may keep reporting).
void clearGlErrors()
{
    for (int k = 0; k < 32 && glGetError() != GL_NO_ERROR; ++k) {
    }
}

}  // namespace

bool isFullscreenProgram(int program)
{
    return program >= kFirstFullscreenProgram && program < kProgramCount;
}

const char* fragmentStageFile(int program)
{
    if (program < 0 || program >= kProgramCount)
        return nullptr;
    return shaderProgramTable.programStages(program).back().file;
}

int fragmentOutputCount(std::string_view fragmentSource)
{
    // Built once, on the first call, as compiling a regex is slow.
    static const std::regex output(R"(layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*out\s)");
    int count = 0;
    const std::string text(fragmentSource);
    // The highest location counts, not the number of matches: a source declaring only locations 0
    // and 2 gives 3, so that location 2 has a texture to go to.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), output); it != std::sregex_iterator(); ++it)
        count = std::max(count, std::stoi((*it)[1]) + 1);
    return count;
}

void TestImage::texel(int x, int y, float rgba[4])
{
    // Sampled at the texel's centre, so u runs from 0.5/256 to 255.5/256 and never reaches 0 or 1.
    const float u = (static_cast<float>(x) + 0.5f) / kSize;
    const float v = (static_cast<float>(y) + 0.5f) / kSize;
    // Cells are 32 texels wide: (40, 10) falls in cell (1, 0), whose odd sum gives 0.6, while (40,
    // 40) in cell (1, 1) stays at full brightness.
    const float shade = ((x / 32 + y / 32) % 2 == 0) ? 1.0f : 0.6f;
    rgba[0] = u * shade;
    rgba[1] = v * shade;
    // Close to 1 at the bottom left and to 0 at the top right, before the checker.
    rgba[2] = (1.0f - 0.5f * (u + v)) * shade;
    rgba[3] = 1.0f;
}

TestImage::TestImage()
{
    std::vector<float> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            texel(x, y, &pixels[(static_cast<size_t>(y) * kSize + x) * 4]);
    glGenTextures(1, &name_);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSize, kSize, 0, GL_RGBA, GL_FLOAT, pixels.data());
    // The minifying filter below reads mip levels, so without this chain the texture would be
    // incomplete.
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TestImage::~TestImage()
{
    glDeleteTextures(1, &name_);
}

bool drawLibraryProgram(int program, int width, int height, const std::vector<UniformValue>& values,
                        GLuint samplerImage, LibraryPicture* out, std::string* error)
{
    if (!isFullscreenProgram(program)) {
        *error = "program " + std::to_string(program) + " is not a fullscreen program";
        return false;
    }
    const GLuint object = programObject(program);
    if (object == 0) {
        *error = "program " + std::to_string(program) + " is not compiled";
        return false;
    }
    GLint maxTexture = 0;
    GLint maxViewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // The target is a texture and a viewport at once, so each side must fit the smallest of the
    // three limits.
    const int limit = std::min({maxTexture, maxViewport[0], maxViewport[1]});
    if (width < 1 || height < 1 || width > limit || height > limit) {
        *error = "the size " + std::to_string(width) + "x" + std::to_string(height) +
                 " is outside what the driver draws (1 to " + std::to_string(limit) + " per side)";
        return false;
    }
    // Float targets and the float read-back cost 16 bytes per pixel each.
    if (static_cast<int64_t>(width) * height > kMaxLibraryPixels) {
        *error = "the size " + std::to_string(width) + "x" + std::to_string(height) + " holds more than " +
                 std::to_string(kMaxLibraryPixels) + " pixels (8192x8192)";
        return false;
    }
    const char* file = fragmentStageFile(program);
    const char* source = builtInShaderSource(file);
    // At least one colour texture, even when the source is not found or declares no output,
    // because texture 0 is read back at the end.
    const int outputs = std::max(source ? fragmentOutputCount(source) : 1, 1);

    // Must come before the target is made, or an older error would be taken for a failure to make
    // it.
    clearGlErrors();
    RenderTarget target(width, height, outputs, false);
    target.begin();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        target.end();
        *error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " target with " +
                 std::to_string(outputs) + " float colour textures (" + glErrorText(e) + ")";
        return false;
    }
    if (GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER); status != GL_FRAMEBUFFER_COMPLETE) {
        target.end();
        *error = "the target is not complete (status " + hex(status) + ")";
        return false;
    }

    // State left by earlier drawing could blend, clip or drop the triangle. The scissor test would
    // also limit the clear below, so it goes off first.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    const GLfloat clear[4] = {0, 0, 0, 0};
    for (int i = 0; i < outputs; ++i)
        gl.glClearBufferfv(GL_COLOR, i, clear);

    // Uniform calls act on the current program, so this precedes all of them.
    gl.glUseProgram(object);
    // A program that does not use pixelSize answers -1 here and is left alone.
    if (gl.glGetUniformLocation(object, "pixelSize") == kPixelSizeLocation)
        gl.glUniform2f(kPixelSizeLocation, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    applyUniformValues(values);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    units = std::min(units, kImageUnits);
    for (GLint u = 0; u < units; ++u) {
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glBindTexture(GL_TEXTURE_2D, samplerImage);
    }
    drawFullscreenTriangle();
    // Counting down ends with unit 0 active, the unit the read-back below then uses.
    for (GLint u = units - 1; u >= 0; --u) {
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl.glUseProgram(0);
    target.end();

    out->width = width;
    out->height = height;
    out->outputCount = outputs;
    // Sized before the read-back, since glGetTexImage writes width x height x 4 floats through the
    // bare pointer.
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0.0f);
    glBindTexture(GL_TEXTURE_2D, target.colorTexture(0));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out->rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // One check for everything since the target was found complete: clear, uniforms, draw and
    // read-back. *out has already been overwritten when this returns false.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        *error = "drawing program " + std::to_string(program) + " failed (" + glErrorText(e) + ")";
        return false;
    }
    return true;
}

std::vector<uint8_t> toRgb8TopDown(const std::vector<float>& rgba, int width, int height)
{
    // Negative sides are refused first, as the cast to size_t would turn them into huge numbers.
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return {};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Flips the rows: with a height of 3, output rows 0, 1 and 2 come from source rows 2, 1
        // and 0.
        const float* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const float v = src[x * 4 + c];
                // NaN fails the comparison and gives 0.
                const float clamped = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
                // Rounds to nearest, with halves going up: 0.5 gives 127.5 and so 128.
                dst[x * 3 + c] = static_cast<uint8_t>(std::lround(clamped * 255.0f));
            }
    }
    return rgb;
}
