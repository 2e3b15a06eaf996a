/*
 * Turns file change notices into reloads of the running show. LiveReload::start sets up the
 * watches; poll sorts the changed paths into a project reload and a set of shader programs, and
 * carries out both. What fails is gathered in problems_. LiveReloadTool calls poll before a frame
 * or while paused, and copies the problem text and the change count into the shared context.
 */
#include "app/live_reload.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/project_reload.h"
#include "app/shader_reload.h"
#include "editor/model/show_document.h"
#include "project/sync_keys_file.h"
#include "render/shader_folder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are on disk, because the bytes are compared with the
// editor's own save. A file that cannot be opened reads as "".
std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::unique_ptr<LiveReload> LiveReload::start(const Options& options, ShowSession& session, ShaderFolder* shaders,
                                              std::string* error)
{
    std::unique_ptr<LiveReload> live(new LiveReload);
    live->watch_ = FileWatch::create(error);
    if (!live->watch_)
        return nullptr;
    live->projectFile_ = options.projectFile;
    live->shaderDir_ = options.shaderDir;
    live->shaders_ = shaders;
    if (!live->projectFile_.empty() && !live->watch_->addFile(live->projectFile_, error))
        return nullptr;
    // Needs watch_ and projectFile_, both set above.
    if (!live->watchSyncKeys(session, error))
        return nullptr;
    if (!live->shaderDir_.empty()) {
        if (!shaders || shaders->dir() != live->shaderDir_) {
            *error = live->shaderDir_ + ": not the shader folder the show was compiled from";
            return nullptr;
        }
        // The session compiled from the folder already; its prelude/ is
        // followed whether or not it is there yet.
        if (!live->watch_->addFolder(live->shaderDir_, error) ||
            !live->watch_->addFolder((fs::path(live->shaderDir_) / "prelude").string(), error))
            return nullptr;
    }
    std::fprintf(stderr, "WATCH: following %s%s%s\n", live->projectFile_.c_str(),
                 live->projectFile_.empty() || live->shaderDir_.empty() ? "" : " and ", live->shaderDir_.c_str());
    return live;
}

bool LiveReload::watchSyncKeys(const ShowSession& session, std::string* error)
{
    // The .rocket name is relative to the project file, so without one there is nothing to follow.
    // An unchanged path adds no second watch.
    if (projectFile_.empty() || session.syncFile().empty())
        return true;
    const std::string path = syncKeysPath(projectFile_, session.syncFile()).string();
    if (path == syncKeysFile_)
        return true;
    syncKeysFile_ = path;
    return watch_->addFile(path, error);
}

bool LiveReload::poll(ShowSession& session, double showSeconds)
{
    // `projectFile` says that the project file itself changed and must still pass the own-save
    // test; `project` says that a reload is due. Several notices for one file in a poll lead to
    // one reload.
    bool project = false, projectFile = false;
    std::set<int> programs;
    ShaderFolder* folder = shaderDir_.empty() ? nullptr : shaders_;
    // Paths are compared as plain strings, so a notice has to carry the path in the form given to
    // addFile.
    for (const std::string& path : watch_->changes()) {
        if (path == projectFile_)
            projectFile = true;
        else if (path == syncKeysFile_)
            project = true;
        else if (folder)
            programs.merge(folder->programsConcerned(path));
    }
    // Notices were lost: anything may have changed.
    if (watch_->lostNotices()) {
        projectFile = !projectFile_.empty();
        if (folder)
            programs.merge(folder->programsConcerned(shaderDir_));
    }
    // The editor's own save holds the show that runs already.
    if (projectFile && !(ownSave_ && ownSave_(readFileBytes(projectFile_)))) {
        // Counted before the reload is tried, so a refused file counts as well.
        project = true;
        ++projectChanges_;
    }
    // The project goes before the shaders: session.graph() is asked for afterwards, so the changed
    // programs go into the graph that runs from now on.
    if (project)
        reloadProject(session, showSeconds);
    // Each program once, however many of its files one save touched.
    if (!programs.empty())
        reloadShaders(session.graph(), programs, shaderDir_, problems_);
    // True after a failed reload too, since the problem text may have changed.
    return project || !programs.empty();
}

std::string LiveReload::problem() const
{
    return problems_.text();
}

void LiveReload::reloadProject(ShowSession& session, double showSeconds)
{
    // On failure the watches stay as they were, so the next save of the project file is still
    // noticed.
    if (!reloadShowProject(session, projectFile_, showSeconds, problems_))
        return;
    // A show that names another .rocket file now: that one is followed too.
    std::string why;
    if (!watchSyncKeys(session, &why))
        problems_.report(projectFile_, "SYNC: " + why);
}

LiveReloadTool::LiveReloadTool(LiveContext& context, std::unique_ptr<LiveReload> live)
    : context_(context), live_(std::move(live))
{
    // The document is looked up at each call, so the editor may set or clear it later; without
    // one, every change counts as an outside one. The context must outlive the tool.
    live_->setOwnSave([&context](std::string_view bytes) {
        return context.document && context.document->isOwnSave(bytes);
    });
}

bool LiveReloadTool::follow()
{
    // Session and transport are used unchecked here and must be set before the first frame.
    if (!live_->poll(*context_.session, context_.transport->pictureSeconds()))
        return false;
    context_.reloadProblems = live_->problem();
    context_.projectFileChanges = live_->projectChanges();
    return true;
}
