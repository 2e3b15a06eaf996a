/*
 * Renders single frames at times computed from a frame index, and turns the finished picture into
 * a PNG. primeOfflineClock evaluates the graph once as frame -1, with the clock away from the
 * first frame's value; renderOfflineFrame then sets the clock for frame k and evaluates. Both
 * leave the graph pointing at the caller's clock, so that clock must outlive the graph's use of
 * it.
 */
#include "app/offline_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <stb_image_write.h>

#include "platform/gl_entry.h"

uint32_t offlineClockFrames(double startSeconds, double fps, int64_t k)
{
    // Computed from k afresh, so rounding errors do not add up from frame to frame.
    const double frames = std::llround((startSeconds + static_cast<double>(k) / fps) * kClockFramesPerSecond);
    if (!(frames > 0))
        return 0;
    // Clamped before the cast: converting a double outside uint32_t's range is undefined.
    if (frames >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}

void renderOfflineFrame(NodeGraph& graph, FixedClock& clock, double startSeconds, double fps, int64_t k)
{
    clock.set(offlineClockFrames(startSeconds, fps, k));
    graph.clock = &clock;
    graph.frameCounter = static_cast<int32_t>(k);
    graph.evaluateFrame();
}

void primeOfflineClock(NodeGraph& graph, FixedClock& clock, double startSeconds, double fps)
{
    const uint32_t first = offlineClockFrames(startSeconds, fps, 0);
    // At least 1, so the priming value differs from frame 0's even when a frame is shorter than a
    // clock unit.
    const uint32_t step = std::max<uint32_t>(1, offlineClockFrames(0, fps, 1));
    // Steps down instead of up near the top of the range, where the sum would wrap round.
    clock.set(first > std::numeric_limits<uint32_t>::max() - step ? first - step : first + step);
    graph.clock = &clock;
    graph.frameCounter = -1;
    graph.evaluateFrame();
}

RgbImage readDefaultFramebuffer(int width, int height)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows without padding: at width 3 a row is 9 bytes, but the default alignment of 4 would
    // write 12 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    // OpenGL returns the bottom row first and PNG wants the top one: at height 1080, y = 0 copies
    // row 1079.
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row],
                    &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
    return image;
}

bool writePng(const RgbImage& image, const std::string& path, std::string* error)
{
    if (!stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(), image.width * 3)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writePng(const RgbImage& image, std::FILE* out, std::string* error)
{
    struct Sink {
        std::FILE* file;
        bool ok;
    } sink{out, true};
    // The callback cannot return a failure, so a short write is remembered in the sink and checked
    // after encoding.
    auto write = [](void* context, void* data, int size) {
        auto* s = static_cast<Sink*>(context);
        if (std::fwrite(data, 1, static_cast<size_t>(size), s->file) != static_cast<size_t>(size))
            s->ok = false;
    };
    if (!stbi_write_png_to_func(write, &sink, image.width, image.height, 3, image.pixels.data(),
                                image.width * 3) ||
        !sink.ok || std::fflush(out) != 0) {
        *error = "cannot write a PNG to the output stream";
        return false;
    }
    return true;
}
