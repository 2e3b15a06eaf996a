// The time-line overlay on a small offscreen frame: its text, drawn only in
// its bar (the letterbox bar, or a strip over the picture's bottom edge when
// the mode has none), and every piece of state it touches put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/overlay.h"
#include "platform/gl_context.h"
#include "platform/outline_font.h"

namespace {

// Checks the overlay in two halves: the string built from time, pause, offset and frame rate,
// compared exactly, and the pixels and GL state left by drawing a string. The drawing test runs
// once for each frame shape in the list at the end, with its own offscreen context. It paints
// framebuffer 0 red, sets unusual GL state, draws, queries that state, and only then rebinds
// framebuffer 0 to count pixels. The order matters, since the rebinding would hide a framebuffer
// binding that was not restored.
TEST(OverlayText, ShowsTimeCycleOffsetPauseAndRate)
{
    // The cycle is the time modulo 128 s: 600.5 - 4 * 128 = 88.5, shown as 1:28.50, and exactly
    // 128 wraps to 0:00.00. Hundredths are cut, not rounded, so 83.456 gives 1:23.45. A zero
    // offset is left out, and a positive one carries its plus sign.
    const struct {
        double seconds;
        bool paused;
        int avOffsetMs;
        const char* expected;
    } cases[] = {
        {0.0, false, 0, "0:00.00  cycle 0:00.00 / 2:08  60.0 fps  16.7 ms"},
        {83.456, true, 0, "1:23.45  cycle 1:23.45 / 2:08  paused  60.0 fps  16.7 ms"},
        {128.0, false, 0, "2:08.00  cycle 0:00.00 / 2:08  60.0 fps  16.7 ms"},
        {600.5, false, 0, "10:00.50  cycle 1:28.50 / 2:08  60.0 fps  16.7 ms"},
        {9.5, true, 500, "0:09.50  cycle 0:09.50 / 2:08  av-offset +500 ms  paused  60.0 fps  16.7 ms"},
        {2.0, false, -40, "0:02.00  cycle 0:02.00 / 2:08  av-offset -40 ms  60.0 fps  16.7 ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatOverlayText(c.seconds, c.paused, 60.0, 16.7, c.avOffsetMs), c.expected) << c.seconds;
}

// Paints green, which the pixel loop counts as neither red, white nor black. Text drawn with this
// program still bound would therefore fail the white count.
GLuint tinyProgram()
{
    const char* vs = "#version 430 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";
    const char* fs = "#version 430 compatibility\nout vec4 c; void main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    GLuint program = gl.glCreateProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = gl.glCreateShader(GLenum(type));
        gl.glShaderSource(shader, 1, &source, nullptr);
        gl.glCompileShader(shader);
        gl.glAttachShader(program, shader);
    }
    gl.glLinkProgram(program);
    return program;
}

// One frame size with the bar expected for it; barRows is also the row where the pixel loop splits
// bar from picture.
struct BarCase {
    int width, height;
    int barRows;        // rows of the bar from the bottom
    bool clearsTheBar;  // a letterbox bar is cleared to black first
};

class OverlayDraw : public testing::TestWithParam<BarCase> {};

TEST_P(OverlayDraw, DrawsOnlyInItsBarAndRestoresState)
{
    const BarCase c = GetParam();
    std::string error;
    auto ctx = openOffscreenGl(c.width, c.height, &error);
    ASSERT_TRUE(ctx) << error;
    ASSERT_TRUE(CreateOutlineFont(&error)) << error;
    Screen s;
    s.screenWidth = c.width;
    s.screenHeight = c.height;
    s.letterboxHeight = computeLetterboxHeight(c.width);
    EXPECT_EQ(overlayBar(s).height, c.barRows);

    // Framebuffer 0 all red; then the state a pass might leave behind.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, c.width, c.height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // This framebuffer has no attachments, so an overlay that drew to the bound framebuffer
    // instead of 0 would leave the red frame without text.
    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLuint program = tinyProgram();
    gl.glUseProgram(program);
    // The values from here on differ from GL's defaults and from the setup above, so a reset to
    // defaults does not pass for a restore.
    glViewport(3, 4, 5, 6);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);

    drawOverlayText(s, "8:88.88 WWW");

    GLint bound = -1, current = -1, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(GLuint(bound), fbo);
    EXPECT_EQ(GLuint(current), program);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 5, 6}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLfloat clear[4] = {}, colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.4f);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<unsigned char> frame(size_t(c.width) * size_t(c.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int white = 0, black = 0, redInBar = 0, changedAbove = 0;
    // glReadPixels returns the bottom row first, so y below barRows is the bar.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const unsigned char* p = &frame[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
            const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0;
            if (y >= c.barRows) {
                changedAbove += !red;
                continue;
            }
            // The threshold of 200 also accepts nearly white pixels; blended glyph edges may fall
            // into none of the three counts.
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
            redInBar += red;
        }
    EXPECT_EQ(changedAbove, 0) << "drew outside its bar";
    EXPECT_GT(white, 20) << "no text";
    if (c.clearsTheBar) {
        EXPECT_EQ(redInBar, 0);
        EXPECT_GT(black, 0);
    } else {
        EXPECT_GT(redInBar, 0) << "a strip over the picture is not cleared";
    }
    gl.glDeleteFramebuffers(1, &fbo);
    gl.glDeleteProgram(program);
    DestroyOutlineFont();
}

// At 256 wide the picture takes 108 rows, so a height of 192 leaves 84, or 42 for each bar.
INSTANTIATE_TEST_SUITE_P(Bars, OverlayDraw,
                         testing::Values(BarCase{256, 192, 42, true},  // 4:3: bars of 42 rows
                                         BarCase{256, 108, 16, false}  // 256x108 is the picture's own shape
                                         ));

}  // namespace
