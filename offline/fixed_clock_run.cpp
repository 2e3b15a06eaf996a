/*
 * Draws a planned number of frames offscreen and passes each picture to a writer thread, so that
 * drawing and writing overlap. renderOnFixedClock() opens the show, primes the clock, then draws,
 * reads back and queues frame by frame. Frames drawn and frames written are counted apart, because
 * the writer lags behind and may fail; the written count and the writer's result decide the exit
 * status.
 */
#include "offline/fixed_clock_run.h"

#include <cstdio>
#include <memory>

#include "audio/music_location.h"
#include "offline/capture_progress.h"
#include "offline/offline_frame.h"
#include "offline/offline_show.h"
#include "platform/gl_context.h"
#include "platform/interrupt.h"
#include "render/screen.h"

namespace {

// Frames that may wait for the writer: enough to ride out an uneven PNG, few
// enough to keep memory small at large sizes.
constexpr size_t kWriterQueue = 3;

}  // namespace

OfflineSetup offlineSetupWithMusic(const Options& options)
{
    const MusicLocation location = locateMusic(options.verbose);
    OfflineSetup setup;
    setup.introPath = location.introPath();
    setup.loopPath = location.loopPath();
    setup.musicExpected = location.found || location.passedOverBroken;
    return setup;
}

OfflinePlan planOfflineRun(const Options& options)
{
    OfflinePlan plan;
    if (options.displayMode) {
        plan.width = options.displayMode->width;
        plan.height = options.displayMode->height;
    }
    plan.fps = options.fps.value_or(kDefaultFps);
    plan.start = options.startSeconds.value_or(0.0);
    plan.scale = options.scale;
    plan.frames = static_cast<int64_t>(fixedClockFrames(options));
    return plan;
}

int renderOnFixedClock(const OfflinePlan& plan, const OfflineSetup& setup, FrameWriterThread::WriteFrame write,
                       const char* tag, int64_t* framesWritten, const SettleFailure& settle,
                       const OnInterrupt& onInterrupt)
{
    OfflineShow show = openOfflineShow(plan.width, plan.height, plan.scale);
    if (!show.session)
        return 1;
    // These references point into `show`, which keeps ownership of the session and the context
    // until this function returns.
    std::unique_ptr<ShowSession>& session = show.session;
    std::unique_ptr<OffscreenGl>& context = show.context;
    std::string error;
    // Comes before the clock is primed, so priming and drawing both use the changed graph.
    if (setup.adjustGraph)
        setup.adjustGraph(session->graph());
    // Targets wider than the picture cost many times the pixels it shows.
    const RenderSize targets = session->renderSize();
    if (targets.width > plan.width) {
        // Computed for the message only; the run goes on with the targets it has.
        const RenderSize picture = renderSizeFor({true, 1.0}, plan.width, computeLetterboxHeight(plan.width));
        std::fprintf(stderr,
                     "%s: the show draws into %dx%d targets for this %dx%d picture; --scale screen draws them at "
                     "the picture's own size (%dx%d) in a fraction of the time, the frames then a little different\n",
                     tag, targets.width, targets.height, plan.width, plan.height, picture.width, picture.height);
    }

    FrameWriterThread writer(std::move(write), kWriterQueue);
    CaptureProgress progress = CaptureProgress::forStderr(tag, plan.frames);
    // Shows the line at 0 frames with --:-- left. The elapsed time began with the constructor, so
    // priming the clock counts into the rate.
    progress.frameDone(0);

    FixedClock clock;
    primeOfflineClock(session->graph(), clock, plan.start, plan.fps);
    bool stopped = false;
    int64_t drawn = 0;
    // The signal is looked at between frames only, so a picture once begun is still read back and
    // offered to the writer. `drawn` also counts a frame that push() turned away.
    for (; drawn < plan.frames && !stopped && !interruptSignal(); ++drawn) {
        renderOfflineFrame(session->graph(), clock, plan.start, plan.fps, drawn);
        RgbaImage image = writer.takeSpare();
        // Has to come before swap(), since the back buffer's contents are undefined after a swap.
        readDefaultFramebuffer(plan.width, plan.height, image);
        stopped = !writer.push(std::move(image), drawn);
        context->swap();
        progress.frameDone(drawn + 1);
    }
    // Left out when a write failed or when the signal came during the last frame: with 600 of 600
    // drawn nothing is cut short.
    if (!stopped && drawn < plan.frames && interruptSignal()) {
        // Said now: writing out what is queued and closing can take a while.
        progress.finish();
        if (onInterrupt)
            onInterrupt(drawn);
    }
    // Needed after a failed push() as well: it stops the worker, fetches the reason into `error`
    // and makes written() final.
    const bool written = writer.finish(&error);
    progress.finish();
    if (framesWritten)
        *framesWritten = writer.written();
    // A failed write is reported ahead of an interrupt. The worker has stopped by now, so `settle`
    // can handle the output without racing it.
    if (!written) {
        const std::string kept = settle ? settle(writer.written()) : std::string();
        std::fprintf(stderr, "%s: %s after %lld of %lld frames%s%s\n", tag, error.c_str(),
                     static_cast<long long>(writer.written()), static_cast<long long>(plan.frames),
                     kept.empty() ? "" : "; ", kept.c_str());
        return 1;
    }
    if (writer.written() < plan.frames && interruptSignal())
        return interruptExitStatus(interruptSignal());
    return 0;
}
