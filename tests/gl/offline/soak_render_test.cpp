// Soak: the whole show drawn offscreen for over a thousand frames, through
// more than two cycles of its animation (every shot, fade and text page, and
// the NaN second at the end of each cycle), with the process memory flat
// once the first cycle has been drawn. llvmpipe keeps textures and buffers in
// process memory, so a render target, framebuffer or display list leaked per
// frame shows up here. The show's 1920 x 810 targets are shrunk to the small
// screen, so that a frame costs milliseconds instead of a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "gl/offline/small_show.h"
#include "graph/node_graph.h"
#include "offline/offline_frame.h"
#include "platform/gl_context.h"
#include "platform/gl_entry.h"
#include "show/show_session.h"
#include "unit/app/process_memory.h"

namespace {

constexpr int kWidth = 64, kHeight = 36;
constexpr int kTargetWidth = kWidth, kTargetHeight = kWidth * 810 / 1920;  // the letterboxed band
constexpr double kFps = 5.0;                                               // 0.2 s of music per frame
constexpr int64_t kWarmUpFrames = 650;                                     // one cycle and a bit
constexpr int64_t kFrames = 1650;                                          // about 2.6 cycles

TEST(SoakRender, ThousandsOfFramesKeepMemoryFlat)
{
    std::string error;
    std::unique_ptr<OffscreenGl> context = openOffscreenGl(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    std::unique_ptr<ShowSession> session = ShowSession::start(kWidth, kHeight, {}, &error);
    ASSERT_TRUE(session) << error;
    NodeGraph& graph = session->graph();
    // Screen clear and pass, scene target, text target, grade target and both pyramids.
    ASSERT_GE(shrinkShowTargets(graph, kTargetWidth, kTargetHeight), 10);

    FixedClock clock;
    primeOfflineClock(graph, clock, 0.0, kFps);
    ProcessMemory warm;
    RgbaImage image;
    uint64_t litFrames = 0;
    for (int64_t k = 0; k < kFrames; ++k) {
        renderOfflineFrame(graph, clock, 0.0, kFps, k);
        if (k % 100 == 0) {
            // Now and then look at the picture: the show does draw.
            readDefaultFramebuffer(kWidth, kHeight, image);
            for (size_t p = 0; p < image.pixels.size(); p += 4)
                if (image.pixels[p] | image.pixels[p + 1] | image.pixels[p + 2]) {
                    ++litFrames;
                    break;
                }
        }
        context->swap();
        if (k + 1 == kWarmUpFrames)
            warm = readProcessMemory();
    }
    const ProcessMemory last = readProcessMemory();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GT(litFrames, uint64_t(kFrames / 100 / 2)) << "most sampled frames were black";

    ASSERT_GT(warm.rssKb, 0);
    std::printf("soak render: %lld frames of %dx%d; VmRSS %ld kB after %lld frames, %ld kB at the end; "
                "VmHWM %ld kB -> %ld kB\n",
                static_cast<long long>(kFrames), kWidth, kHeight, warm.rssKb,
                static_cast<long long>(kWarmUpFrames), last.rssKb, warm.hwmKb, last.hwmKb);
    RecordProperty("VmRSS_warm_kB", std::to_string(warm.rssKb));
    RecordProperty("VmRSS_end_kB", std::to_string(last.rssKb));
    // A 64 x 27 float target is 27 kB: one leaked per frame would add 27 MB.
    EXPECT_LE(last.rssKb - warm.rssKb, 2048);
    EXPECT_LE(last.hwmKb - warm.hwmKb, 2048);
}

}  // namespace
