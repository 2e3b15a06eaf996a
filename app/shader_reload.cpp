#include "app/shader_reload.h"

#include <cstdio>

#include "render/programs.h"
#include "render/shader_folder.h"

namespace {

// "28, 33" for a set of program numbers.
std::string numbers(const std::set<int>& programs)
{
    std::string s;
    for (int p : programs)
        s += (s.empty() ? "" : ", ") + std::to_string(p);
    return s;
}

}  // namespace

void reloadShaders(NodeGraph& graph, const std::set<int>& programs, const std::string& shaderDir,
                   WatchProblems& problems)
{
    ShaderFolder& folder = *shaderFolder();
    // A folder that went away keeps the running programs until it is back.
    if (const std::string gone = folder.missing(); !gone.empty()) {
        problems.report("shaders", "SHADERS: " + gone + " (the running programs go on until it is back)");
        return;
    }
    problems.report("shaders", "");
    const ShaderSourceLookup lookup = folder.lookup();
    std::set<int> compiled;
    for (int p : programs) {
        const std::string key = "program " + std::to_string(p);
        std::string why;
        if (recompileProgram(p, lookup, &why)) {
            collectUniformLocations(graph, p);
            problems.report(key, "");
            compiled.insert(p);
        } else {
            // A stage the folder could not give is named instead of "missing".
            problems.report(key, folder.failure().empty() ? why
                                                          : "GL: program " + std::to_string(p) + ": " + folder.failure());
        }
    }
    if (!compiled.empty())
        std::fprintf(stderr, "WATCH: program%s %s compiled from %s\n", compiled.size() > 1 ? "s" : "",
                     numbers(compiled).c_str(), shaderDir.c_str());
}
