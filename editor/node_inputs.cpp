/*
 * Turns a node's raw inputs into what a panel can show: which inputs form a colour, a word as
 * text, and labels for programs and nodes. The functions keep no state and hand back fresh values.
 * The labels draw on two sources, the name from the document and the kind from the running
 * session's graph, and either may lack the node. nodeLabel() builds on nodeName() and fills in
 * what is missing, so a caller can pass an index that is out of range.
 */
#include "editor/node_inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "editor/model/show_document.h"
#include "render/program_table.h"

namespace {

bool unlinkedFloat(const Node& node, int i)
{
    // The count is tested first, so an index past the node's inputs is answered false and the
    // array is not read there.
    return i < node.inputCount && node.inputs[size_t(i)].source < 0 &&
           node.inputs[size_t(i)].type == int32_t(ParamType::Float);
}

bool namesAColour(std::string name)
{
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a letter
    // outside ASCII can be.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name.find("colour") != std::string::npos || name.find("color") != std::string::npos;
}

}  // namespace

std::vector<int> colourInputs(const Node& node, const std::string& name)
{
    // A node with fewer than three inputs fails here too, through the count test in
    // unlinkedFloat().
    const bool three = unlinkedFloat(node, 0) && unlinkedFloat(node, 1) && unlinkedFloat(node, 2);
    if (!three)
        return {};
    if (node.kind == int32_t(NodeKind::Clear))
        return {0};
    if (node.kind == int32_t(NodeKind::Group) && node.inputCount == 3 && namesAColour(name))
        return {0};
    return {};
}

std::string wordText(int32_t type, uint32_t word)
{
    char text[64];
    switch (static_cast<ParamType>(type)) {
    case ParamType::Float:
        std::snprintf(text, sizeof text, "%.6g", double(wordToFloat(word)));
        break;
    case ParamType::Int:
        std::snprintf(text, sizeof text, "%d", wordToInt(word));
        break;
    case ParamType::Program:
        std::snprintf(text, sizeof text, "program %d", wordToInt(word));
        break;
    case ParamType::Framebuffer:
        // Framebuffer 0 is OpenGL's default one, the window itself.
        if (word == 0)
            return "the screen";
        std::snprintf(text, sizeof text, "framebuffer %u", word);
        break;
    default: {
        // The name can be null for a type the table does not know; the text then falls back to
        // "word 7" and the like.
        const char* name = paramTypeName(type);
        std::snprintf(text, sizeof text, "%s %u", name ? name : "word", word);
        break;
    }
    }
    return text;
}

std::string programLabel(int32_t program)
{
    // Appended, not "program " + ...: GCC 12 warns of an overlap that is not
    // there.
    std::string label = "program ";
    label += std::to_string(program);
    label += " (";
    // Tested before the table is asked, so programStages() gets a number in range.
    if (program < 0 || program >= kProgramCount)
        return label + "none such)";
    bool first = true;
    for (const StageEntry& stage : shaderProgramTable.programStages(program)) {
        label += (first ? "" : ", ") + std::string(stage.file);
        first = false;
    }
    return label + ")";
}

std::string nodeName(const LiveContext& context, int32_t node)
{
    if (!context.document || node < 0)
        return {};
    // The document's node list may be shorter than the running graph, hence a size test of its
    // own.
    const std::vector<NodeDesc>& nodes = context.document->project().nodes;
    return size_t(node) < nodes.size() ? nodes[size_t(node)].name : std::string();
}

std::string nodeLabel(const LiveContext& context, int32_t node)
{
    std::string label = "#";
    label += std::to_string(node);
    if (const std::string name = nodeName(context, node); !name.empty()) {
        label += " ";
        label += name;
    }
    // The kind comes from the running graph, so a node without a name still gets a label such as
    // "#4 (PassNode)".
    const Node* n = context.session && node >= 0 && node < context.session->graph().nodeCount()
                        ? context.session->graph().node(node)
                        : nullptr;
    return label + " (" + (n ? nodeKindName(n->kind) : "none") + ")";
}
