/*
 * Serves shader stages from a folder on disk, falling back to the built-in source for a stage file
 * the folder lacks. A lookup reads the stage, assembles it with the folder's prelude pieces and
 * keeps the text in the ShaderFolder, which therefore has to outlive both the lookup and the
 * pointers it returns. One folder at most is chosen for the process, and only after check() has
 * passed. For live reload, programsConcerned() turns a changed path into the program numbers to
 * compile again.
 */
#include "render/shader_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "render/program_table.h"
#include "shaders/shader_assembly.h"

namespace fs = std::filesystem;

namespace {

// An empty file gives an empty string; only a file that cannot be opened gives nullopt.
std::optional<std::string> readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isFileIn(const fs::path& folder, const std::string& name)
{
    // With the error code overload a failed query counts as no file instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(folder / name, ec);
}

std::vector<int> programsUsing(const std::string& file)
{
    std::vector<int> programs;
    for (int p = 0; p < kProgramCount; ++p)
        for (const StageEntry& stage : shaderProgramTable.programStages(p))
            if (file == stage.file) {
                programs.push_back(p);
                // One match is enough, so a program using the file in two stages is listed once.
                break;
            }
    return programs;
}

std::unique_ptr<ShaderFolder>& chosen()
{
    static std::unique_ptr<ShaderFolder> folder;
    return folder;
}

}  // namespace

ShaderSourceLookup ShaderFolder::lookup()
{
    // Clearing the texts ends the life of the pointers that earlier lookups on this folder
    // returned.
    failure_.clear();
    texts_.clear();
    return [this](std::string_view file) -> const char* {
        const fs::path folder(dir_);
        const std::string name(file);
        // Only an absent file falls back to the built-in source. One that is present but cannot be
        // read or assembled gives null, so the error is not hidden.
        if (!isFileIn(folder, name))
            return builtInShaderSource(file);
        const auto fail = [this](const std::string& why) -> const char* {
            // The first failure is kept; later ones are often less telling when several stages are
            // asked for in a row.
            if (failure_.empty())
                failure_ = why;
            return nullptr;
        };
        const std::optional<std::string> source = readText(folder / name);
        if (!source)
            return fail((folder / name).string() + ": cannot be read");
        PreludePieces pieces;
        // A missing piece is only noted here, since a stage without the prelude can do without it.
        std::string missingPiece;
        for (size_t i = 0; i < kPreludePieceNames.size(); ++i) {
            const fs::path piece = folder / "prelude" / preludePieceFileName(kPreludePieceNames[i]);
            if (std::optional<std::string> text = readText(piece))
                pieces[i] = *text;
            else if (missingPiece.empty())
                missingPiece = piece.string();
        }
        AssemblyResult result = assembleShader((folder / name).string(), *source, pieces);
        if (!result.ok)
            return fail(result.error);
        // Only a stage that takes the prelude needs its pieces.
        for (size_t i = 0; i < pieces.size(); ++i)
            if (result.pieces[i] && !missingPiece.empty())
                return fail(missingPiece + ": cannot be read (copy shaders/prelude/ into " + dir_ + ")");
        // Each string has its own allocation, so its characters stay in place when texts_ grows.
        texts_.push_back(std::make_unique<std::string>(std::move(result.text)));
        return texts_.back()->c_str();
    };
}

std::vector<int> ShaderFolder::programsFromFolder() const
{
    std::vector<int> programs;
    for (int p = 0; p < kProgramCount; ++p)
        for (const StageEntry& stage : shaderProgramTable.programStages(p))
            if (isFileIn(dir_, stage.file)) {
                programs.push_back(p);
                break;
            }
    return programs;
}

std::string ShaderFolder::summary() const
{
    const std::vector<int> programs = programsFromFolder();
    if (programs.empty())
        return "no stage file in " + dir_ + " takes a built-in one's place (names as in shaders/)";
    std::string list;
    for (int p : programs)
        list += (list.empty() ? "" : ", ") + std::to_string(p);
    return std::string(programs.size() > 1 ? "programs " : "program ") + list + " from " + dir_;
}

std::set<int> ShaderFolder::programsConcerned(const std::string& path) const
{
    // Paths are compared as written, without asking the file system, so the changed path must be
    // spelled the way dir_ is.
    const fs::path changed(path), folder(dir_);
    std::set<int> programs;
    if (changed == folder || changed == folder / "prelude") {
        // The folder went or came back: whatever it gave, or gives now.
        for (int p = 0; p < kProgramCount; ++p)
            programs.insert(p);
        return programs;
    }
    if (changed.parent_path() == folder) {
        // Matched against the program table, not the disk: a stage file just deleted still names
        // its programs, which then go back to the built-in source.
        for (int p : programsUsing(changed.filename().string()))
            programs.insert(p);
        return programs;
    }
    if (changed.parent_path() != folder / "prelude")
        return programs;
    // The array size stands for no match; another file in the prelude folder concerns no program.
    size_t piece = kPreludePieceNames.size();
    for (size_t i = 0; i < kPreludePieceNames.size(); ++i)
        if (changed.filename() == preludePieceFileName(kPreludePieceNames[i]))
            piece = i;
    if (piece == kPreludePieceNames.size())
        return programs;
    // The programs from the folder whose stage files take that piece.
    const PreludePieces none;
    for (int p : programsFromFolder())
        for (const StageEntry& stage : shaderProgramTable.programStages(p)) {
            const std::optional<std::string> source = readText(folder / stage.file);
            // Assembled with empty pieces because only the flags telling which pieces the source
            // takes are read; the text is dropped. Stages that are not in the folder give no
            // source and are passed over.
            if (source && assembleShader(stage.file, *source, none).pieces[piece])
                programs.insert(p);
        }
    return programs;
}

std::string ShaderFolder::missing() const
{
    std::error_code ec;
    if (!fs::is_directory(dir_, ec))
        return dir_ + ": no such folder";
    return {};
}

// Reads and assembles the stages without compiling them, and stops at the first that fails, whose
// reason the lookup has left in failure_.
std::string ShaderFolder::check()
{
    if (std::string why = missing(); !why.empty())
        return why;
    const ShaderSourceLookup sources = lookup();
    for (int p : programsFromFolder())
        for (const StageEntry& stage : shaderProgramTable.programStages(p))
            if (!sources(stage.file))
                return failure_;
    return {};
}

bool chooseShaderFolder(const std::string& dir, std::string* error)
{
    if (dir.empty()) {
        chosen().reset();
        return true;
    }
    // Checked before it replaces the current choice, so a failure leaves the earlier folder in
    // use. *error is written only on failure and must then point to a string.
    auto folder = std::make_unique<ShaderFolder>(dir);
    if (std::string why = folder->check(); !why.empty()) {
        *error = why;
        return false;
    }
    chosen() = std::move(folder);
    return true;
}

ShaderFolder* shaderFolder()
{
    return chosen().get();
}

ShaderSourceLookup showShaderSources()
{
    // Each call starts a fresh lookup, so files edited since the last one are read again.
    if (ShaderFolder* folder = shaderFolder())
        return folder->lookup();
    return builtInShaderSource;
}
