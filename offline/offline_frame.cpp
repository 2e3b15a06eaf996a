/*
 * Draws graph frames at clock counts computed from the frame number, so a picture does not depend
 * on how long drawing takes, and reads the result back. A run primes the clock once, then for each
 * frame sets clock and counter, evaluates and reads the framebuffer.
 */
#include "offline/offline_frame.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gl_entry.h"

void renderOfflineFrame(NodeGraph& graph, FixedClock& clock, double startSeconds, double fps, int64_t k)
{
    renderFrameAtClock(graph, clock, offlineClockFrames(startSeconds, fps, k),
                       static_cast<int32_t>(offlineFrameNumber(startSeconds, fps, k)));
}

void renderFrameAtClock(NodeGraph& graph, FixedClock& clock, uint32_t clockFrames, int32_t frameCounter)
{
    clock.set(clockFrames);
    graph.clock = &clock;
    graph.frameCounter = frameCounter;
    graph.evaluateFrame();
}

void primeOfflineClock(NodeGraph& graph, FixedClock& clock, double startSeconds, double fps)
{
    const uint32_t first = offlineClockFrames(startSeconds, fps, 0);
    // At least 1, so the priming clock differs from frame 0 even at a very high fps. With first =
    // 0 and step = 735 it is set to 735; where adding would overflow 32 bits, it goes one step
    // below instead.
    const uint32_t step = std::max<uint32_t>(1, offlineClockFrames(0, fps, 1));
    clock.set(first > std::numeric_limits<uint32_t>::max() - step ? first - step : first + step);
    graph.clock = &clock;
    graph.frameCounter = -1;
    graph.evaluateFrame();
}

void readDefaultFramebuffer(int width, int height, RgbaImage& image)
{
    image.width = width;
    image.height = height;
    const size_t row = static_cast<size_t>(width) * 4;
    image.pixels.resize(row * static_cast<size_t>(height));
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // Bottom-up as read: swap rows in place.
    std::vector<uint8_t> scratch(row);
    // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &image.pixels[static_cast<size_t>(y) * row];
        uint8_t* b = &image.pixels[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(scratch.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch.data(), row);
    }
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
}
