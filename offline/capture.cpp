#include "offline/capture.h"

#include <cstdio>
#include <filesystem>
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

// A capture cut short (by a signal or a failed write): the frames written
// stay, and audio.wav is cut to exactly their range, so the folder is a
// shorter capture of its own; with no frame, nothing stays. Returns what is
// kept, for the one line that reports the stop.
std::string keepFinishedFrames(const std::string& dir, const OfflineSetup& setup, const OfflinePlan& plan,
                               int64_t done, CaptureSoundResult sound)
{
    const std::filesystem::path wav = std::filesystem::path(dir) / kCaptureSoundFile;
    std::error_code ec;
    if (done == 0) {
        std::filesystem::remove(wav, ec);
        return "nothing kept in " + dir;
    }
    std::string kept = std::to_string(done) + (done == 1 ? " frame" : " frames");
    if (sound == CaptureSoundResult::Written) {
        const SoundRange range = captureSoundRange(plan.start, plan.fps, done);
        if (writeCaptureSoundFor(setup.introPath, setup.loopPath, range, dir) == CaptureSoundResult::Written)
            kept += " and audio.wav of their range";
        else
            std::filesystem::remove(wav, ec);  // a track longer than the frames would mislead
    }
    return kept + " kept in " + dir;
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
        if (!prepareCaptureDirectory(options.captureDir, options.overwrite))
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
    SettleFailure settle;
    if (!toStdout)
        settle = [&](int64_t done) { return keepFinishedFrames(options.captureDir, setup, *plan, done, sound); };
    int64_t done = 0;
    const int status = renderOnFixedClock(*plan, setup, std::move(write), "CAPTURE", &done, settle);
    if (status != 0 && interruptSignal() != 0 && done < plan->frames)
        return reportInterruption("CAPTURE", done, plan->frames, settle ? settle(done) : std::string());
    if (status != 0)
        return status;
    if (!toStdout)
        std::fprintf(stderr, "CAPTURE: %lld frame%s of %dx%d%s written to %s\n", static_cast<long long>(plan->frames),
                     plan->frames == 1 ? "" : "s", plan->width, plan->height,
                     sound == CaptureSoundResult::Written ? " and audio.wav" : "", options.captureDir.c_str());
    return 0;
}
