// Shared pieces of the text gl tests: one offscreen context and the
// process-wide outline font per test suite, a colour framebuffer made with
// raw OpenGL, and vertex capture through feedback mode (exact window
// coordinates of every drawn triangle, no rasterisation involved).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl_context.h"
#include "platform/outline_font.h"

// A position in pixels measured from the lower left corner of the window, which is all that GL_2D
// feedback reports for a vertex.
struct Vertex {
    float x;
    float y;
};

class TextGlTest : public ::testing::Test {
public:
    static constexpr int kWindowSize = 64;

protected:
    // Failures are only recorded here. SetUp turns them into a failed assertion with the stored
    // message in each test of the suite.
    static void SetUpTestSuite()
    {
        std::string error;
        // release() gives up the smart pointer's ownership, so TearDownTestSuite has to delete the
        // context.
        context_ = openOffscreenGl(kWindowSize, kWindowSize, &error).release();
        if (!context_) {
            setupError_ = error;
            return;
        }
        if (!CreateOutlineFont(&error))
            setupError_ = error;
    }
    static void TearDownTestSuite()
    {
        DestroyOutlineFont();  // its lists belong to this context
        delete context_;
        // The static is shared by every suite derived from this class, so a later one must not
        // find the deleted pointer.
        context_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
        // font and the context without checking them.
        ASSERT_TRUE(context_ && outlineFont()) << setupError_;
        // The context lives on between tests, so bindings, viewport and matrix left by the
        // previous test are reset here.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWindowSize, kWindowSize);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The parameter is unsigned so that bytes above 127 index the upper half of the table instead
    // of becoming negative. The font must exist.
    static const GlyphMetricsFloat& metrics(unsigned char c) { return outlineFont()->glyphMetrics[c]; }

    // Window coordinates of every vertex `draw` sends down the pipeline.
    static std::vector<Vertex> captureVertices(const std::function<void()>& draw)
    {
        // A triangle takes 8 values in GL_2D mode: token, count and three x, y pairs. 1 << 20
        // values therefore hold 131072 triangles. OpenGL requires the buffer to be set before
        // feedback mode is entered.
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns the number of values written, or a negative number on
        // overflow. The loop then does not run and the result is empty.
        GLint n = glRenderMode(GL_RENDER);
        EXPECT_GE(n, 0) << "feedback buffer overflow";
        std::vector<Vertex> out;
        for (GLint i = 0; i < n;) {
            auto token = static_cast<GLint>(buffer[i++]);
            if (token == GL_POLYGON_TOKEN) {
                auto count = static_cast<GLint>(buffer[i++]);
                for (GLint k = 0; k < count; ++k, i += 2)
                    out.push_back({buffer[i], buffer[i + 1]});
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                i += 1;
            } else {
                // The length of an unknown record is not known, so the next token cannot be found
                // and parsing stops.
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return out;
    }

    static OffscreenGl* context_;
    static std::string setupError_;
};

inline OffscreenGl* TextGlTest::context_ = nullptr;
inline std::string TextGlTest::setupError_;

// A colour texture behind a framebuffer object.
class TestFramebuffer {
public:
    TestFramebuffer(int width, int height) : width_(width), height_(height)
    {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The null pointer allocates storage with undefined contents, which is why the constructor
        // ends with clear().
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl.glGenFramebuffers(1, &framebuffer_);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        // Only recorded, since a constructor cannot use fatal assertions; a test can assert
        // complete() itself.
        complete_ = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        clear();
    }
    ~TestFramebuffer()
    {
        gl.glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    // A copy would delete the same OpenGL names a second time.
    TestFramebuffer(const TestFramebuffer&) = delete;
    TestFramebuffer& operator=(const TestFramebuffer&) = delete;

    GLuint name() const { return framebuffer_; }
    bool complete() const { return complete_; }

    // Clears to transparent black and leaves framebuffer 0 bound.
    void clear() const { clearFramebuffer(framebuffer_); }

    // RGBA bytes, bottom row first.
    std::vector<uint8_t> pixels() const { return readFramebuffer(framebuffer_, width_, height_); }

    // Static and taking a name, so that framebuffer 0 can be cleared and read as well.
    static void clearFramebuffer(GLuint fb)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    static std::vector<uint8_t> readFramebuffer(GLuint fb, int width, int height)
    {
        std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return px;
    }
    // Alpha is ignored: opaque black counts as unlit, and one non-zero colour channel is enough to
    // count a pixel.
    static int litPixels(const std::vector<uint8_t>& px)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        return n;
    }

private:
    int width_;
    int height_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    bool complete_ = false;
};
