#include "show/show_session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/outline_font.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/show_project.h"
#include "project/sync_node.h"
#include "render/operators.h"
#include "render/program_table.h"
#include "render/program_warmup.h"
#include "render/programs.h"
#include "render/screen.h"
#include "render/shader_folder.h"
#include "show/first_frame.h"
#include "show/progress_units.h"

std::unique_ptr<ShowSession> ShowSession::start(int32_t screenWidth, int32_t screenHeight,
                                                const std::function<void(int)>& progress, std::string* error,
                                                const RenderScale& scale, bool verbose,
                                                std::optional<FirstFrame> firstFrame)
{
    setScreenSize(screenWidth, screenHeight);
    registerDrawingOperators();
    registerProjectOperators();

    std::unique_ptr<ShowSession> session(new ShowSession);
    std::string why;
    bool fontFailed = false;
    auto createFont = [&fontFailed, verbose](std::string* e) {
        fontFailed = !CreateOutlineFont(e, verbose);
        return !fontFailed;
    };
    ProjectLoadInfo info;
    if (!LoadProject(session->graph_, showProjectBlob(), &why, createFont, &info)) {
        // The font's own message carries its tag already.
        *error = fontFailed ? why : "PROJECT: " + why;
        return nullptr;
    }
    session->sync_ = info.sync;
    session->syncFile_ = info.syncFile;
    session->scale_ = scale;
    session->renderSize_ = renderSizeFor(scale, screen.screenWidth, screen.letterboxHeight);
    scaleProjectSizes(session->graph_, session->renderSize_);

    // One bar for the programs, the warm-up draws after them and the first
    // frame.
    const char* warmUpMode = std::getenv("VANTORIX_WARMUP");
    const bool warmUp = !warmUpMode || std::string_view(warmUpMode) != "off";
    const std::vector<WarmUpDraw> draws = warmUp ? warmUpDrawsFor(session->graph_) : std::vector<WarmUpDraw>{};
    // The first frame's steps are counted as many as they can be; its last
    // step fills the bar whatever the count came to.
    const int frameSteps = firstFrame ? firstFrameSteps(session->graph_) : 0;
    const int steps = kProgramCount + static_cast<int>(draws.size()) + frameSteps;
    auto step = [&progress, steps](int done) {
        if (progress)
            progress(progressUnit(done, steps));
    };
    // --shader-dir's files from the first frame on.
    if (!compileAllPrograms(session->graph_, step, showShaderSources())) {
        *error = shaderFolder() ? "GL: a shader program does not compile or link (see above; --shader-dir " +
                                      shaderFolder()->dir() + ")"
                                : "GL: a built-in shader program does not compile or link (see above)";
        return nullptr;
    }
    const auto warmUpStart = std::chrono::steady_clock::now();
    warmUpPrograms(draws, [&step](int k) { step(kProgramCount + k); });
    const auto warmUpEnd = std::chrono::steady_clock::now();
    session->warmUpSeconds_ = std::chrono::duration<double>(warmUpEnd - warmUpStart).count();
    if (firstFrame) {
        NodeGraph& graph = session->graph_;
        session->firstFrameClock_.set(firstFrame->clockFrames);
        graph.clock = &session->firstFrameClock_;
        graph.frameCounter = 0;
        int done = kProgramCount + static_cast<int>(draws.size());
        drawFirstFrame(graph, [&](bool overPicture, bool last) {
            // Only the last step fills the bar.
            const int unit = progressUnit(last ? steps - 1 : std::min(done++, steps - 2), steps);
            if (overPicture && firstFrame->progressOverPicture)
                firstFrame->progressOverPicture(unit);
            else if (progress)
                progress(unit);
        });
        session->firstFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - warmUpEnd).count();
    }
    return session;
}

bool ShowSession::reloadProject(std::vector<uint8_t> blob, std::string* error)
{
    // The outline font is made once: the new text nodes draw with it.
    NodeGraph fresh;
    ProjectLoadInfo info;
    if (!LoadProject(fresh, blob, error, {}, &info))
        return false;
    scaleProjectSizes(fresh, renderSize_);
    replaceNodes(fresh);
    blob_ = std::move(blob);
    sync_ = info.sync;
    syncFile_ = info.syncFile;
    return true;
}

bool ShowSession::resizeScreen(int32_t screenWidth, int32_t screenHeight, std::string* error)
{
    setScreenSize(screenWidth, screenHeight);
    const RenderSize size = renderSizeFor(scale_, screen.screenWidth, screen.letterboxHeight);
    if (size == renderSize_)
        return true;
    // The targets, the pyramids' chains and the sizes their passes send all
    // come from the authored sizes, which only a fresh load still holds.
    NodeGraph fresh;
    const std::span<const uint8_t> blob = blob_.empty() ? showProjectBlob() : std::span<const uint8_t>(blob_);
    if (!LoadProject(fresh, blob, error))
        return false;
    renderSize_ = size;
    scaleProjectSizes(fresh, renderSize_);
    replaceNodes(fresh);
    if (sync_)
        adoptSyncTimeline(sync_);
    return true;
}

void ShowSession::adoptSyncTimeline(std::shared_ptr<SyncTimeline> timeline)
{
    for (Node* n : graph_.nodes)
        if (auto* node = dynamic_cast<SyncNode*>(n))
            node->timeline = timeline;
    sync_ = std::move(timeline);
}

void ShowSession::replaceNodes(NodeGraph& fresh)
{
    graph_.deleteNodes();
    for (Node* n : fresh.nodes)
        graph_.append(n);
    fresh.nodes.reset();
    graph_.endTime = fresh.endTime;
    graph_.rootIndex = fresh.rootIndex;
}

ShowSession::~ShowSession()
{
    // Nodes own render targets: delete them while the context is current.
    graph_.deleteNodes();
    releasePrograms();
    DestroyOutlineFont();
}
