#include "app/live_reload.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "project/show_file.h"
#include "project/sync_keys_file.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "shaders/shader_assembly.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A message as the bar shows it: its first line and, for a shader, the
// first line of the driver's log, which holds the line number.
std::string shortForm(const std::string& text)
{
    const size_t first = text.find('\n');
    if (first == std::string::npos)
        return text;
    const size_t second = text.find('\n', first + 1);
    return text.substr(0, first) + " " + text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
}

// The programs that compile `file` as one of their stages.
std::vector<int> programsUsing(const std::string& file)
{
    std::vector<int> programs;
    for (int p = 0; p < kProgramCount; ++p)
        for (const StageEntry& stage : shaderProgramTable.programStages(p))
            if (file == stage.file) {
                programs.push_back(p);
                break;
            }
    return programs;
}

bool usesAnyFileOf(int program, const fs::path& folder)
{
    for (const StageEntry& stage : shaderProgramTable.programStages(program))
        if (fs::exists(folder / stage.file))
            return true;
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
        if (!live->watch_->addFolder(live->shaderDir_, error))
            return nullptr;
        const fs::path prelude = fs::path(live->shaderDir_) / "prelude";
        if (fs::is_directory(prelude) && !live->watch_->addFolder(prelude.string(), error))
            return nullptr;
        // The folder's stage files replace the built-in ones from the start.
        live->reloadShaders(session, "");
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
    bool any = false;
    for (const std::string& path : watch_->changes()) {
        if (path == projectFile_ || path == syncKeysFile_) {
            reloadProject(session, showSeconds);
            any = true;
            continue;
        }
        const fs::path changed(path);
        // A prelude piece may be in any program's stages: all of them again.
        if (changed.parent_path().filename() == "prelude") {
            reloadShaders(session, "");
            any = true;
        } else if (!programsUsing(changed.filename().string()).empty()) {
            reloadShaders(session, changed.filename().string());
            any = true;
        }
    }
    return any;
}

std::string LiveReload::problem() const
{
    std::string all;
    for (const auto& [key, message] : problems_)
        all += (all.empty() ? "" : "  |  ") + shortForm(message);
    return all;
}

void LiveReload::report(const std::string& key, const std::string& message)
{
    if (message.empty()) {
        problems_.erase(key);
        return;
    }
    problems_[key] = message;
    std::fprintf(stderr, "WATCH: %s\n", message.c_str());
}

void LiveReload::reloadProject(ShowSession& session, double showSeconds)
{
    std::vector<uint8_t> blob;
    std::string error;
    if (!readShowFile(projectFile_, blob, &error) || !session.reloadProject(std::move(blob), &error)) {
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

void LiveReload::reloadShaders(ShowSession& session, const std::string& changedFile)
{
    const fs::path folder(shaderDir_);
    // The prelude pieces, from the folder's own prelude/.
    PreludePieces pieces;
    std::string preludeProblem;
    for (size_t i = 0; i < kPreludePieceNames.size(); ++i) {
        const fs::path piece = folder / "prelude" / preludePieceFileName(kPreludePieceNames[i]);
        if (std::optional<std::string> text = readText(piece))
            pieces[i] = *text;
        else if (preludeProblem.empty())
            preludeProblem = piece.string() + ": cannot be read (copy shaders/prelude/ into " + shaderDir_ + ")";
    }

    // Assembled texts of the folder's stage files, alive while compiling.
    std::map<std::string, std::string> assembled;
    std::map<std::string, std::string> failed;
    auto lookup = [&](std::string_view file) -> const char* {
        const std::string name(file);
        const fs::path path = folder / name;
        if (!fs::exists(path))
            return builtInShaderSource(file);
        if (auto it = assembled.find(name); it != assembled.end())
            return it->second.c_str();
        std::optional<std::string> source = readText(path);
        if (!source) {
            failed[name] = path.string() + ": cannot be read";
            return nullptr;
        }
        if (!preludeProblem.empty()) {
            failed[name] = preludeProblem;
            return nullptr;
        }
        AssemblyResult result = assembleShader(path.string(), *source, pieces);
        if (!result.ok) {
            failed[name] = result.error;
            return nullptr;
        }
        return (assembled[name] = std::move(result.text)).c_str();
    };

    std::vector<int> programs;
    if (changedFile.empty()) {
        for (int p = 0; p < kProgramCount; ++p)
            if (usesAnyFileOf(p, folder))
                programs.push_back(p);
    } else {
        programs = programsUsing(changedFile);
    }
    for (int p : programs) {
        const std::string key = "program " + std::to_string(p);
        std::string why;
        failed.clear();
        if (recompileProgram(p, lookup, &why)) {
            collectUniformLocations(session.graph(), p);
            report(key, "");
            std::fprintf(stderr, "WATCH: program %d compiled from %s\n", p, shaderDir_.c_str());
        } else {
            // A stage the folder could not give is named instead of "missing".
            report(key, failed.empty() ? why : "GL: program " + std::to_string(p) + ": " + failed.begin()->second);
        }
    }
}
