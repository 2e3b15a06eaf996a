// The compile progress bar read back from a small offscreen frame: after step
// i the fill covers i of the 42 units, the first step shows the outline only,
// and the bar sits between the centre line and 0.1 above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/progress_bar.h"
#include "platform/gl_context.h"

namespace {

// 420 pixels across make a unit of the bar about 7 pixels wide; 100 pixels
// high make the bar 5 rows (rows 50 to 54).
constexpr int kWidth = 420;
constexpr int kHeight = 100;

class ProgressBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ctx_ = openOffscreenGl(kWidth, kHeight, &error);
        ASSERT_TRUE(ctx_) << error;
        frame_.resize(kWidth * kHeight * 4);
    }
    void clearBlack()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void readFrame()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame_.data());
    }
    bool white(int x, int y) const
    {
        const unsigned char* p = &frame_[(y * kWidth + x) * 4];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    bool black(int x, int y) const
    {
        const unsigned char* p = &frame_[(y * kWidth + x) * 4];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    bool anyWhite(int x0, int x1, int y0, int y1) const
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (white(x, y))
                    return true;
        return false;
    }
    // Pixel column at the centre of unit u (0..41).
    static int unitCentre(int u)
    {
        double ndc = (u - 21 + 0.5) * 0.033571429;
        return static_cast<int>((ndc + 1.0) / 2.0 * kWidth);
    }

    std::unique_ptr<OffscreenGl> ctx_;
    std::vector<unsigned char> frame_;
};

TEST_F(ProgressBar, FillCoversOneUnitPerCompiledProgram)
{
    for (int step : {0, 1, 2, 20, 41}) {
        SCOPED_TRACE(step);
        clearBlack();
        drawCompileProgressBar(step);
        readFrame();
        for (int u = 0; u < kProgressUnits; ++u)
            EXPECT_EQ(u < step, white(unitCentre(u), 52)) << "unit " << u;
    }
}

TEST_F(ProgressBar, FirstStepShowsOnlyTheOutline)
{
    clearBlack();
    drawCompileProgressBar(0);
    readFrame();
    // Left and right edges near x = -0.705 and +0.705 (columns 62 and 358).
    EXPECT_TRUE(anyWhite(60, 64, 51, 53));
    EXPECT_TRUE(anyWhite(356, 360, 51, 53));
    // Bottom edge on the centre line, top edge 0.1 above it, across the bar.
    for (int x : {100, 210, 320}) {
        EXPECT_TRUE(anyWhite(x, x, 49, 51)) << x;
        EXPECT_TRUE(anyWhite(x, x, 54, 56)) << x;
        EXPECT_TRUE(black(x, 52)) << x;  // no fill inside
    }
    // Nothing outside the bar.
    EXPECT_FALSE(anyWhite(0, 58, 0, kHeight - 1));
    EXPECT_FALSE(anyWhite(362, kWidth - 1, 0, kHeight - 1));
    EXPECT_FALSE(anyWhite(0, kWidth - 1, 0, 47));
    EXPECT_FALSE(anyWhite(0, kWidth - 1, 58, kHeight - 1));
}

TEST_F(ProgressBar, DrawsOverTheFrameWithoutClearingAndLeavesNoProgram)
{
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawCompileProgressBar(10);
    readFrame();
    const unsigned char* p = &frame_[(10 * kWidth + 10) * 4];
    EXPECT_EQ(255, p[2]);  // the blue frame is still there away from the bar
    EXPECT_EQ(0, p[0]);
    EXPECT_TRUE(white(unitCentre(5), 52));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(0, program);
    // The model-view matrix is back to identity.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(1.0f, m[0]);
    EXPECT_FLOAT_EQ(1.0f, m[5]);
}

}  // namespace
