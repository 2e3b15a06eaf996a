#include "offline/capture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "offline/capture_progress.h"
#include "offline/capture_sound.h"
#include "offline/frame_files.h"
#include "offline/frame_writer_thread.h"
#include "offline/modes.h"
#include "offline/node_preview.h"
#include "offline/offline_frame.h"
#include "app/show_session.h"
#include "audio/music_location.h"
#include "platform/gl_context.h"

namespace {

constexpr double kDefaultFps = 60.0;
// Frames that may wait for the writer: enough to ride out an uneven PNG, few
// enough to keep memory small at large sizes.
constexpr size_t kWriterQueue = 3;

}  // namespace

int runCapture(const Options& options)
{
    // Raw frames on standard output carry no sound: no music to look for.
    if (options.captureDir == "-")
        return runCapture(options, CaptureMusic{});
    const MusicLocation location = locateMusic(options.verbose);
    return runCapture(options, CaptureMusic{location.introPath(), location.loopPath()});
}

int runCapture(const Options& options, const CaptureMusic& music)
{
    if (options.captureNode)
        return runNodePreview(options);
    if (!options.displayMode) {
        std::fprintf(stderr, "CAPTURE: --capture needs --mode WxH\n");
        return 2;
    }
    const int width = options.displayMode->width;
    const int height = options.displayMode->height;
    const double fps = options.fps.value_or(kDefaultFps);
    const double start = options.startSeconds.value_or(0.0);
    // Frame numbers become the graph's 32-bit frame counter.
    constexpr double kMaxFrames = std::numeric_limits<int32_t>::max();
    double wanted = 0;
    if (options.frames)
        wanted = static_cast<double>(*options.frames);
    else if (options.durationSeconds)
        wanted = std::max(1.0, std::round(*options.durationSeconds * fps));
    if (!(wanted >= 1)) {
        std::fprintf(stderr, "CAPTURE: --capture needs --frames N or --duration SECONDS\n");
        return 2;
    }
    if (wanted > kMaxFrames) {
        std::fprintf(stderr, "CAPTURE: %.0f frames asked for, at most %.0f can be captured at once\n", wanted,
                     kMaxFrames);
        return 2;
    }
    const int64_t frames = static_cast<int64_t>(wanted);
    const bool toStdout = options.captureDir == "-";
    CaptureSoundResult sound = CaptureSoundResult::NoMusic;
    if (toStdout) {
        if (isatty(STDOUT_FILENO) == 1) {
            std::fprintf(stderr, "CAPTURE: --capture - writes raw pictures; pipe standard output into a "
                                 "program such as ffmpeg\n");
            return 2;
        }
        // A reader that quits early must give a message, not a silent death.
        signal(SIGPIPE, SIG_IGN);
    } else {
        std::error_code ec;
        std::filesystem::create_directories(options.captureDir, ec);
        if (ec || !std::filesystem::is_directory(options.captureDir)) {
            std::fprintf(stderr, "CAPTURE: cannot create the directory %s\n", options.captureDir.c_str());
            return 1;
        }
        // The sound first: it is quick, and a failure shows before the long part.
        const SoundRange range = captureSoundRange(start, fps, frames);
        sound = writeCaptureSoundFor(music.introPath, music.loopPath, range, options.captureDir);
        if (sound == CaptureSoundResult::Failed)
            return 1;
    }

    std::string error;
    std::unique_ptr<OffscreenGl> context = openOffscreenGl(width, height, &error);
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<ShowSession> session = ShowSession::start(width, height, {}, &error, options.scale);
    if (!session) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    FrameWriterThread::WriteFrame write;
    if (toStdout) {
        write = [](const RgbaImage& image, int64_t, std::string* why) { return writeRawFrame(image, stdout, why); };
    } else {
        write = [dir = options.captureDir, rgb = std::vector<uint8_t>()](const RgbaImage& image, int64_t k,
                                                                        std::string* why) mutable {
            return writePngFile(image, captureFrameFileName(dir, k), rgb, why);
        };
    }
    FrameWriterThread writer(std::move(write), kWriterQueue);
    CaptureProgress progress = CaptureProgress::forStderr(frames);
    progress.frameDone(0);

    FixedClock clock;
    primeOfflineClock(session->graph(), clock, start, fps);
    bool stopped = false;
    for (int64_t k = 0; k < frames && !stopped; ++k) {
        renderOfflineFrame(session->graph(), clock, start, fps, k);
        RgbaImage image = writer.takeSpare();
        readDefaultFramebuffer(width, height, image);
        stopped = !writer.push(std::move(image), k);
        context->swap();
        progress.frameDone(k + 1);
    }
    const bool written = writer.finish(&error);
    progress.finish();
    if (!written) {
        std::fprintf(stderr, "CAPTURE: %s after %lld of %lld frames\n", error.c_str(),
                     static_cast<long long>(writer.written()), static_cast<long long>(frames));
        return 1;
    }
    if (!toStdout)
        std::fprintf(stderr, "CAPTURE: %lld frame%s of %dx%d%s written to %s\n", static_cast<long long>(frames),
                     frames == 1 ? "" : "s", width, height,
                     sound == CaptureSoundResult::Written ? " and audio.wav" : "", options.captureDir.c_str());
    return 0;
}
