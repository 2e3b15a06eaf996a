// The browser host: reads the page's parameters, fetches the show of
// ?project=NAME (or of the page's own <meta name="vantorix-project">, as
// scripts/pack-web.sh writes it) when given one (a compiled show beside
// the page, played in place of the invitation), then either draws the one frame of the test hook
// (?t=SECONDS&size=WxH), times frames (?bench=N, see web/page_benchmark.h),
// or shows the start screen and, after a click, plays the show with its
// music.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graph/clock.h"
#include "offline/offline_frame.h"
#include "project/loader.h"
#include "project/show_project.h"
#include "project/title_section.h"
#include "show/show_session.h"
#include "web/live_show.h"
#include "web/page.h"
#include "web/page_benchmark.h"
#include "web/webgl_canvas.h"

namespace {

// The fixed clock's frame rate of the hook, as --capture's default: frame 0
// of a capture from t is the moment t, drawn with frameIndex 0.
constexpr double kHookFps = 60.0;

int runFrameHook(const PageOptions& options)
{
    const int width = options.width > 0 ? options.width : 480;
    const int height = options.height > 0 ? options.height : 202;
    std::string error;
    if (!openWebGlCanvas(width, height, true, &error)) {
        setStatus(error);
        return 1;
    }
    std::unique_ptr<ShowSession> session = ShowSession::start(width, height, nullptr, &error);
    if (!session) {
        setStatus(error);
        setGlErrors(drainGlErrors());
        return 1;
    }
    FixedClock clock;
    primeOfflineClock(session->graph(), clock, *options.frameAt, kHookFps);
    renderOfflineFrame(session->graph(), clock, *options.frameAt, kHookFps, 0);
    RgbaImage image;
    readDefaultFramebuffer(width, height, image);
    setGlErrors(drainGlErrors());
    publishFrame(image.pixels.data(), width, height);
    setStatus("frame at " + std::to_string(*options.frameAt) + " s");
    return 0;
}

int run(const PageOptions& options)
{
    if (options.benchmarkFrames > 0)
        return runPageBenchmark(options);
    if (options.frameAt)
        return runFrameHook(options);
    startLiveShow(options);
    return 0;
}

// A show is a few kilobytes and its keys at most some megabytes: a larger
// file is not one.
constexpr int kMaxProjectBytes = 64 << 20;

void onProject(unsigned, void* arg, void* data, unsigned size)
{
    std::unique_ptr<PageOptions> options(static_cast<PageOptions*>(arg));
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> blob(bytes, bytes + size);
    std::string why;
    if (!checkProjectBlob(blob, &why)) {
        setStatus("PROJECT: " + options->project + " does not load: " + why);
        return;
    }
    // A show with a title of its own names the start screen and the tab.
    const std::string title = projectTitle(blob);
    chooseShowProject(std::move(blob));
    setStartTitle(title.empty() ? options->project : title);
    if (!title.empty())
        setPageTitle(title);
    run(*options);
}

void onProjectError(unsigned, void* arg, int status, const char* statusText)
{
    std::unique_ptr<PageOptions> options(static_cast<PageOptions*>(arg));
    std::string why = status == 0 ? "no answer" : "HTTP " + std::to_string(status);
    if (statusText && *statusText)
        why += std::string(" ") + statusText;
    setStatus("PROJECT: cannot fetch " + options->project + " from beside the page (" + why + ")");
}

void onProjectProgress(unsigned handle, void* arg, int loaded, int)
{
    if (loaded <= kMaxProjectBytes)
        return;
    emscripten_async_wget2_abort(int(handle));
    std::unique_ptr<PageOptions> options(static_cast<PageOptions*>(arg));
    setStatus("PROJECT: " + options->project + " is larger than " + std::to_string(kMaxProjectBytes >> 20) +
              " MiB: not a show");
}

}  // namespace

int main()
{
    const PageOptions options = readPageOptions();
    if (!options.error.empty()) {
        setStatus("Vantorix: " + options.error);
        return 2;
    }
    if (options.project.empty())
        return run(options);
    // The page goes on from the download's callbacks.
    setStatus("Vantorix: fetching " + options.project + "...");
    emscripten_async_wget2_data(options.project.c_str(), "GET", "", new PageOptions(options), 1, onProject,
                                onProjectError, onProjectProgress);
    return 0;
}
