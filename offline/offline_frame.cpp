#include "offline/offline_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/gl_entry.h"

namespace {

// Frame k's place on the frame grid of a run from time 0, when the run
// starts on that grid (start = n / fps, as a run split by time starts);
// nothing for a start between two frames.
std::optional<double> gridFrame(double startSeconds, double fps, int64_t k)
{
    const double first = startSeconds * fps;
    const double nearest = std::round(first);
    if (!(std::abs(first - nearest) <= 1e-9 * std::max(1.0, nearest)))
        return std::nullopt;
    return nearest + static_cast<double>(k);
}

}  // namespace

double offlineFrameSeconds(double startSeconds, double fps, int64_t k)
{
    // On the grid the time is computed as a run from 0 computes it, so the
    // same frame of two runs gets the same clock to the last bit.
    const std::optional<double> n = gridFrame(startSeconds, fps, k);
    return n ? *n / fps : startSeconds + static_cast<double>(k) / fps;
}

uint32_t offlineClockFrames(double startSeconds, double fps, int64_t k)
{
    const double seconds = offlineFrameSeconds(startSeconds, fps, k);
    // Rounded as a double: llround would overflow long before the clamp.
    const double frames = std::round(seconds * kClockFramesPerSecond);
    if (!(frames > 0))
        return 0;
    if (frames >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}

int64_t offlineFrameNumber(double startSeconds, double fps, int64_t k)
{
    return static_cast<int64_t>(std::llround(std::min(startSeconds * fps, 1e15))) + k;
}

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
