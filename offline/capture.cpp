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

// DIR/audio.wav for the first `done` frames of the plan; false with `error`.
// A second signal meanwhile removes the track being written.
bool writeSoundOfFrames(const std::string& dir, const MusicBuffer& music, const OfflinePlan& plan, int64_t done,
                        std::string* error)
{
    const std::string path = (std::filesystem::path(dir) / kCaptureSoundFile).string();
    onSecondInterrupt("CAPTURE", std::string(kCaptureSoundFile) + " not written; the frames stay in " + dir,
                      partialCaptureSoundName(path));
    const bool written = writeCaptureSound(music, captureSoundRange(plan.start, plan.fps, done), path, error);
    onSecondInterrupt({});
    return written;
}

// A capture cut short (by a signal or a failed write): the frames written
// stay, with audio.wav of exactly their range, so the folder is a shorter
// capture of its own; with no frame, nothing stays. Returns what is kept,
// for the one line that reports the stop.
std::string keepFinishedFrames(const std::string& dir, const MusicBuffer* music, const OfflinePlan& plan,
                               int64_t done)
{
    if (done == 0)
        return "nothing kept in " + dir;
    std::string kept = std::to_string(done) + (done == 1 ? " frame" : " frames");
    std::string error;
    if (music && writeSoundOfFrames(dir, *music, plan, done, &error))
        kept += " and audio.wav of their range";
    else if (music)
        kept += " (no audio.wav: " + error + ")";
    return kept + " kept in " + dir;
}

}  // namespace

int runCapture(const Options& options, const OfflineSetup& setup)
{
    if (options.captureNode)
        return runNodePreview(options);
    const OfflinePlan plan = planOfflineRun(options);
    const bool toStdout = options.captureDir == "-";
    const std::string& dir = options.captureDir;
    MusicBuffer music;
    bool withSound = false;
    std::string made;  // the folders this capture created, left only with a frame in them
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
        if (!prepareCaptureDirectory(dir, options.overwrite, &made))
            return 1;
        // The music now, so that a bad file shows before the long part; its
        // track once the frames are done, so that a start that fails leaves
        // nothing behind and a stop leaves no track longer than the frames.
        withSound = loadCaptureMusic(setup.introPath, setup.loopPath, dir, &music, setup.musicExpected);
        if (!withSound && setup.musicExpected) {
            removeMadeFolders(dir, made);
            return 2;
        }
        onSecondInterrupt("CAPTURE", "ended at once; the whole frames written stay in " + dir + ", without " +
                                         kCaptureSoundFile);
    }

    FrameWriterThread::WriteFrame write;
    if (toStdout) {
        write = [](const RgbaImage& image, int64_t, std::string* why) { return writeRawFrame(image, stdout, why); };
    } else {
        write = [dir](const RgbaImage& image, int64_t k, std::string* why) {
            return writePngFile(image, captureFrameFileName(dir, k), why);
        };
    }
    SettleFailure settle;
    if (!toStdout)
        settle = [&](int64_t done) { return keepFinishedFrames(dir, withSound ? &music : nullptr, plan, done); };
    int64_t done = 0;
    const int status = renderOnFixedClock(plan, setup, std::move(write), "CAPTURE", &done, settle);
    onSecondInterrupt({});
    if (status != 0 && done == 0 && !toStdout)
        removeMadeFolders(dir, made);
    if (status != 0 && interruptSignal() != 0 && done < plan.frames)
        return reportInterruption("CAPTURE", done, plan.frames, settle ? settle(done) : std::string());
    if (status != 0)
        return status;
    if (toStdout)
        return 0;
    std::string error;
    if (withSound && !writeSoundOfFrames(dir, music, plan, plan.frames, &error)) {
        std::fprintf(stderr, "CAPTURE: %s; the %lld frames stay in %s\n", error.c_str(),
                     static_cast<long long>(plan.frames), dir.c_str());
        return 1;
    }
    std::fprintf(stderr, "CAPTURE: %lld frame%s of %dx%d%s written to %s\n", static_cast<long long>(plan.frames),
                 plan.frames == 1 ? "" : "s", plan.width, plan.height, withSound ? " and audio.wav" : "",
                 dir.c_str());
    return 0;
}
