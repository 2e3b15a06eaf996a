#include "app/live_reload.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <set>
#include <vector>

#include "project/loader.h"
#include "project/show_file.h"
#include "project/sync_keys_file.h"
#include "render/programs.h"
#include "render/shader_folder.h"

namespace fs = std::filesystem;

namespace {

// "28, 33" for a set of program numbers.
std::string numbers(const std::set<int>& programs)
{
    std::string s;
    for (int p : programs)
        s += (s.empty() ? "" : ", ") + std::to_string(p);
    return s;
}

// A saved end at or before the show's time now (or none that a time
// reaches before, as NaN) would end the show at once, status 0 and all.
bool endsLater(std::span<const uint8_t> blob, double showSeconds, const std::string& name, std::string* error)
{
    const std::optional<float> end = projectEndTime(blob);
    if (!end || double(*end) > showSeconds * 2.0)
        return true;
    char message[160];
    if (std::isnan(*end))
        std::snprintf(message, sizeof message, "\"endTime\" is NaN, which would end the show at once");
    else
        std::snprintf(message, sizeof message,
                      "\"endTime\" %g (%g s) is not after the show's time now, %.2f s: it would end the show",
                      double(*end), double(*end) / 2.0, showSeconds);
    *error = name + ": " + message;
    return false;
}

}  // namespace

std::unique_ptr<LiveReload> LiveReload::start(const Options& options, ShowSession& session, std::string* error)
{
    std::unique_ptr<LiveReload> live(new LiveReload);
    live->watch_ = FileWatch::create(error);
    if (!live->watch_)
        return nullptr;
    live->projectFile_ = options.projectFile;
    live->shaderDir_ = options.shaderDir;
    if (!live->projectFile_.empty() && !live->watch_->addFile(live->projectFile_, error))
        return nullptr;
    if (!live->watchSyncKeys(session, error))
        return nullptr;
    if (!live->shaderDir_.empty()) {
        if (!shaderFolder() || shaderFolder()->dir() != live->shaderDir_) {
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
    bool project = false;
    std::set<int> programs;
    ShaderFolder* folder = shaderDir_.empty() ? nullptr : shaderFolder();
    for (const std::string& path : watch_->changes()) {
        if (path == projectFile_ || path == syncKeysFile_)
            project = true;
        else if (folder)
            programs.merge(folder->programsConcerned(path));
    }
    // Notices were lost: anything may have changed.
    if (watch_->lostNotices()) {
        project = !projectFile_.empty();
        if (folder)
            programs.merge(folder->programsConcerned(shaderDir_));
    }
    if (project)
        reloadProject(session, showSeconds);
    // Each program once, however many of its files one save touched.
    if (!programs.empty())
        reloadShaders(session, programs);
    return project || !programs.empty();
}

std::string LiveReload::problem() const
{
    std::string all;
    for (const auto& [key, message] : problems_)
        all += (all.empty() ? "" : "\n\n") + message;
    return all;
}

void LiveReload::report(const std::string& key, const std::string& message)
{
    if (message.empty()) {
        problems_.erase(key);
        return;
    }
    // Once on stderr, whole; the same problem again is not news.
    if (problems_[key] != message)
        std::fprintf(stderr, "WATCH: %s\n", message.c_str());
    problems_[key] = message;
}

void LiveReload::reloadProject(ShowSession& session, double showSeconds)
{
    std::vector<uint8_t> blob;
    std::string error;
    if (!readShowFile(projectFile_, blob, &error) || !endsLater(blob, showSeconds, projectFile_, &error) ||
        !session.reloadProject(std::move(blob), &error)) {
        report(projectFile_, "PROJECT: " + error + " (the last good version goes on)");
        return;
    }
    report(projectFile_, "");
    std::fprintf(stderr, "WATCH: %s reloaded at %.2f s\n", projectFile_.c_str(), showSeconds);
    // A show that names another .rocket file now: that one is followed too.
    std::string why;
    if (!watchSyncKeys(session, &why))
        report(projectFile_, "SYNC: " + why);
}

void LiveReload::reloadShaders(ShowSession& session, const std::set<int>& programs)
{
    ShaderFolder& folder = *shaderFolder();
    // A folder that went away keeps the running programs until it is back.
    if (const std::string gone = folder.missing(); !gone.empty()) {
        report("shaders", "SHADERS: " + gone + " (the running programs go on until it is back)");
        return;
    }
    report("shaders", "");
    const ShaderSourceLookup lookup = folder.lookup();
    std::set<int> compiled;
    for (int p : programs) {
        const std::string key = "program " + std::to_string(p);
        std::string why;
        if (recompileProgram(p, lookup, &why)) {
            collectUniformLocations(session.graph(), p);
            report(key, "");
            compiled.insert(p);
        } else {
            // A stage the folder could not give is named instead of "missing".
            report(key, folder.failure().empty() ? why : "GL: program " + std::to_string(p) + ": " + folder.failure());
        }
    }
    if (!compiled.empty())
        std::fprintf(stderr, "WATCH: program%s %s compiled from %s\n", compiled.size() > 1 ? "s" : "",
                     numbers(compiled).c_str(), shaderDir_.c_str());
}
