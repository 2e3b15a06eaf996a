// What the Node panel shows of a node's inputs, without ImGui: which inputs
// make a colour, and a word as the text of its type.
//
// The colour rule: three consecutive unlinked float inputs are edited as one
// colour where the node says they are one: a ClearNode's first three inputs
// (its clear colour, red, green and blue), and a GroupNode of exactly three
// inputs, all floats, whose name has "colour" or "color" in it (a group that
// hands one colour to several nodes, as the invitation's "text-colour").
// Anything else (a pass's float parameters, a vec3 whose meaning only its
// shader knows) is three drags.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/live_context.h"
#include "graph/node.h"

// The first input of each colour of `node` (named `name`), in order.
std::vector<int> colourInputs(const Node& node, const std::string& name);

// "0.25", "-3", "texture 4", "program 18", "the screen"...: a word of `type`.
std::string wordText(int32_t type, uint32_t word);

// "program 18 (program18.vert, program18.frag)": a built-in program by its
// number and its stage files; "program 99 (none such)" out of range.
std::string programLabel(int32_t program);

// The node's name in the show's text (the editor's document), "" without
// one; and "#4 scene-bloom (PassNode)", its index, name and kind.
std::string nodeName(const LiveContext& context, int32_t node);
std::string nodeLabel(const LiveContext& context, int32_t node);
