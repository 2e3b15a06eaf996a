// --watch's shaders: the programs a change of --shader-dir concerns are
// compiled again from the folder (render/shader_folder.h), each once; a
// program that compiles and links replaces the running one, and one that
// fails, or a folder that went away, leaves it running with a problem.
// Context current; the shader folder set.
#pragma once
#include <set>
#include <string>

#include "app/watch_problems.h"
#include "graph/node_graph.h"

void reloadShaders(NodeGraph& graph, const std::set<int>& programs, const std::string& shaderDir,
                   WatchProblems& problems);
