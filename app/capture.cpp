// --capture DIR|- : the show rendered offline on a fixed clock into PNGs of
// exactly the --mode size, letterboxed as on screen. Frame k shows music
// position start + k / fps; no window, no display server, no music needed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/modes.h"
#include "app/offline_frame.h"
#include "app/show_session.h"
#include "platform/gl_context.h"

namespace {

constexpr double kDefaultFps = 60.0;

// Pads the number to six digits, so k = 42 gives frame-000042.png and names sort in frame order up
// to 999999. Larger numbers just grow longer and still fit the buffer.
std::string frameFileName(const std::string& dir, int64_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

}  // namespace

int runCapture(const Options& options)
{
    // Return value 2 means the options are incomplete; 1 means the run itself failed.
    if (!options.displayMode) {
        std::fprintf(stderr, "CAPTURE: --capture needs --mode WxH\n");
        return 2;
    }
    const int width = options.displayMode->width;
    const int height = options.displayMode->height;
    const double fps = options.fps.value_or(kDefaultFps);
    const double start = options.startSeconds.value_or(0.0);
    int64_t frames = 0;
    // A frame count wins over a duration. A duration is rounded to the nearest frame but gives at
    // least one: 0.5 s at 60 fps is 30 frames, 0.001 s is 1.
    if (options.frames)
        frames = *options.frames;
    else if (options.durationSeconds)
        frames = std::max<int64_t>(1, std::llround(*options.durationSeconds * fps));
    if (frames <= 0) {
        std::fprintf(stderr, "CAPTURE: --capture needs --frames N or --duration SECONDS\n");
        return 2;
    }
    const bool toStdout = options.captureDir == "-";
    if (!toStdout) {
        std::error_code ec;
        std::filesystem::create_directories(options.captureDir, ec);
        if (ec || !std::filesystem::is_directory(options.captureDir)) {
            std::fprintf(stderr, "CAPTURE: cannot create the directory %s\n", options.captureDir.c_str());
            return 1;
        }
    }

    std::string error;
    // Declared before the session, so it is destroyed after it and the session ends while the
    // context still exists.
    std::unique_ptr<OffscreenGl> context = openOffscreenGl(width, height, &error);
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<ShowSession> session = ShowSession::start(width, height, {}, &error);
    if (!session) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    FixedClock clock;
    // Must come before the first frame, with the same start and fps as the loop.
    primeOfflineClock(session->graph(), clock, start, fps);
    for (int64_t k = 0; k < frames; ++k) {
        renderOfflineFrame(session->graph(), clock, start, fps, k);
        // Read before the swap below, since a back buffer's contents may be undefined afterwards.
        RgbImage image = readDefaultFramebuffer(width, height);
        const bool ok = toStdout ? writePng(image, stdout, &error)
                                 : writePng(image, frameFileName(options.captureDir, k), &error);
        if (!ok) {
            std::fprintf(stderr, "CAPTURE: %s\n", error.c_str());
            return 1;
        }
        context->swap();
    }
    // Messages go to stderr, which keeps stdout for the pictures.
    if (!toStdout)
        std::fprintf(stderr, "CAPTURE: %lld frame%s of %dx%d written to %s\n", static_cast<long long>(frames),
                     frames == 1 ? "" : "s", width, height, options.captureDir.c_str());
    return 0;
}
