// --capture DIR --node N: the show on the fixed clock of --capture, but what
// is written is node N's first texture output at the texture's own size
// instead of the screen, so any stage can be looked at: the scene, its
// bloom, the grade, the text target, a blur pyramid. DIR/frame-000000.png
// ... are RGB PNGs with each channel clamped to 0..1, as --render-program
// writes them. No sound track. --mode, when given, is the screen the root
// pass draws into (which no preview shows); otherwise a small one.
// A node that does not exist or has no texture output is a usage error that
// names the nodes that have one.
#pragma once
#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "show/options.h"

struct TextureOutput {
    int32_t node = 0;
    int output = 0;  // the node's first output of texture type
};

// Every node of `graph` with a texture output, in index order.
std::vector<TextureOutput> textureOutputs(const NodeGraph& graph);

// "3 (AttachmentNode), 6 (PyramidNode), ..." for a usage message.
std::string describeTextureOutputs(const NodeGraph& graph, const std::vector<TextureOutput>& outputs);

int runNodePreview(const Options& options);
