// --shader-dir DIR: stage files named as in shaders/ that take the built-in
// ones' place (a file the folder lacks stays built in), assembled with the
// prelude pieces of DIR/prelude/, which must all be there once a stage file
// of the folder uses the prelude. Every mode that draws the show compiles
// from it from the first frame; --watch compiles again from it on saves.
// Main thread.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/programs.h"

class ShaderFolder {
public:
    explicit ShaderFolder(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }

    // The sources for compiling, read from the folder afresh: its files
    // assembled, the built-in texts for the rest. A file that cannot be read
    // or assembled gives null, and failure() says why until the next call.
    ShaderSourceLookup lookup();
    const std::string& failure() const { return failure_; }

    // Programs one of whose stage files is in the folder.
    std::vector<int> programsFromFolder() const;
    // "programs 28, 33 from DIR" (or "no stage file in DIR ..."): the one
    // line the start says.
    std::string summary() const;
    // The programs a change of `path` (a file in the folder or in its
    // prelude/, or either folder itself) may change: a stage file's
    // programs; a prelude piece's programs from the folder that include it;
    // every program from the folder for a folder. None for other files
    // (an editor's swap and backup files).
    std::set<int> programsConcerned(const std::string& path) const;

    // Whether the folder is there; "" or one line on why not.
    std::string missing() const;
    // Reads and assembles every stage file of the folder; "" or the first
    // failure (the start's check, before anything is drawn).
    std::string check();

private:
    std::string dir_;
    std::string failure_;
    std::vector<std::unique_ptr<std::string>> texts_;  // alive while compiling
};

// The process's shader folder, chosen once at start-up; null: the built-in
// shaders. Checks the folder (missing(), check()); false with one line. An
// empty `dir` goes back to the built-in shaders.
bool chooseShaderFolder(const std::string& dir, std::string* error);
ShaderFolder* shaderFolder();
// What the modes compile from: the chosen folder's lookup, or the built-in one.
ShaderSourceLookup showShaderSources();
