// --capture DIR --node N: a stage of the show at its own size instead of the
// screen, and the usage errors that name the nodes one can ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "gl/offline/one_frame_capture.h"
#include "offline/modes.h"

namespace fs = std::filesystem;

namespace {

Options previewOptions(const std::string& name, int node, double start)
{
    Options o = oneFrameCapture("node-preview-" + name, start);
    o.captureNode = node;
    return o;
}

// The text target (node 11's texture) while page 3 rests: the target's own
// 1920 x 810 whatever the screen, RGB, and the page inside x in [-0.97, 0.97].
TEST(NodePreview, WritesTheTextTargetAtItsOwnSize)
{
    const Options o = previewOptions("text", 11, 72.0);
    ASSERT_EQ(0, runCapture(o));
    int width = 0, height = 0, channels = 0;
    uint8_t* data = stbi_load((fs::path(o.captureDir) / "frame-000000.png").c_str(), &width, &height, &channels, 0);
    ASSERT_NE(nullptr, data);
    const std::vector<uint8_t> rgb(data, data + size_t(width) * height * std::max(channels, 0));
    stbi_image_free(data);
    ASSERT_EQ(1920, width);
    ASSERT_EQ(810, height);
    ASSERT_EQ(3, channels);
    int left = width, right = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgb[(size_t(y) * width + x) * 3] > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no text";
    // Pixel centres at x = -0.97 and 0.97 are columns 28.3 and 1890.7.
    EXPECT_GE(left, 28);
    EXPECT_LE(right, 1891);
    EXPECT_GT(left, width / 2) << "page 3 rests in the right half";
    EXPECT_FALSE(fs::exists(fs::path(o.captureDir) / "frame-000001.png"));
}

TEST(NodePreview, RefusesNodesWithoutATexture)
{
    struct Case {
        const char* name;
        int node;
        const char* message;
    };
    const Case cases[] = {
        {"group", 7, "node 7 (GroupNode) has no texture output; nodes with a texture output: 3 (AttachmentNode), "
                     "5 (AttachmentNode), 6 (PyramidNode), 11 (AttachmentNode), 12 (PyramidNode), 14 "
                     "(TargetPassNode)"},
        {"missing", 30, "the project has no node 30; nodes with a texture output: 3 (AttachmentNode)"},
    };
    for (const Case& c : cases) {
        Options o = previewOptions(c.name, c.node, 0.0);
        ::testing::internal::CaptureStderr();
        const int status = runCapture(o);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(2, status) << c.name;
        EXPECT_NE(std::string::npos, err.find(c.message)) << c.name << ": " << err;
        EXPECT_FALSE(fs::exists(o.captureDir)) << c.name;
    }
}

}  // namespace
