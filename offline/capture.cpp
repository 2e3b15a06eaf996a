#include "offline/capture.h"

#include <cstdio>
#include <string>

#include "offline/capture_sound.h"
#include "offline/frame_files.h"
#include "offline/interruption.h"
#include "offline/modes.h"
#include "offline/node_preview.h"
#include "platform/interrupt.h"
#include "platform/process.h"

int runCapture(const Options& options)
{
    // Raw frames on standard output carry no sound: no music to look for.
    if (options.captureDir == "-" || options.captureNode)
        return runCapture(options, OfflineSetup{});
    return runCapture(options, offlineSetupWithMusic(options));
}

namespace {

// After SIGINT or SIGTERM: the frames written stay, and audio.wav is cut to
// exactly their range, so the folder is a shorter capture of its own.
int stopCapture(const Options& options, const OfflineSetup& setup, const OfflinePlan& plan, int64_t done,
                CaptureSoundResult sound)
{
    if (options.captureDir == "-")
        return reportInterruption("CAPTURE", done, plan.frames);
    std::string kept = std::to_string(done) + (done == 1 ? " frame" : " frames");
    if (sound == CaptureSoundResult::Written) {
        const SoundRange range = captureSoundRange(plan.start, plan.fps, done);
        if (writeCaptureSoundFor(setup.introPath, setup.loopPath, range, options.captureDir)
            == CaptureSoundResult::Written)
            kept += " and audio.wav of their range";
    }
    return reportInterruption("CAPTURE", done, plan.frames, kept + " kept in " + options.captureDir);
}

}  // namespace

int runCapture(const Options& options, const OfflineSetup& setup)
{
    if (options.captureNode)
        return runNodePreview(options);
    const std::optional<OfflinePlan> plan = planOfflineRun(options, "CAPTURE", "--capture");
    if (!plan)
        return 2;
    const bool toStdout = options.captureDir == "-";
    CaptureSoundResult sound = CaptureSoundResult::NoMusic;
    if (toStdout) {
        if (isTerminal(stdout)) {
            std::fprintf(stderr, "CAPTURE: --capture - writes raw pictures; pipe standard output into a "
                                 "program such as ffmpeg\n");
            return 2;
        }
        // Raw pictures unchanged; a reader that quits early must give a
        // message, not a silent death.
        useForBinaryOutput(stdout);
    } else {
        if (!createFrameDirectory(options.captureDir))
            return 1;
        // The sound first: it is quick, and a failure shows before the long part.
        const SoundRange range = captureSoundRange(plan->start, plan->fps, plan->frames);
        sound = writeCaptureSoundFor(setup.introPath, setup.loopPath, range, options.captureDir);
        if (sound == CaptureSoundResult::Failed)
            return 1;
    }

    FrameWriterThread::WriteFrame write;
    if (toStdout) {
        write = [](const RgbaImage& image, int64_t, std::string* why) { return writeRawFrame(image, stdout, why); };
    } else {
        write = [dir = options.captureDir](const RgbaImage& image, int64_t k, std::string* why) {
            return writePngFile(image, captureFrameFileName(dir, k), why);
        };
    }
    int64_t done = 0;
    const int status = renderOnFixedClock(*plan, setup, std::move(write), "CAPTURE", &done);
    if (status != 0 && interruptSignal() != 0 && done < plan->frames)
        return stopCapture(options, setup, *plan, done, sound);
    if (status != 0)
        return status;
    if (!toStdout)
        std::fprintf(stderr, "CAPTURE: %lld frame%s of %dx%d%s written to %s\n", static_cast<long long>(plan->frames),
                     plan->frames == 1 ? "" : "s", plan->width, plan->height,
                     sound == CaptureSoundResult::Written ? " and audio.wav" : "", options.captureDir.c_str());
    return 0;
}
