/*
 * Turns kind numbers into nodes and names. createNode picks the factory from a table indexed by
 * kind, and registerNodeFactory replaces single entries of it, so a registration affects only
 * nodes created afterwards. The name list and the factory table run in parallel in NodeKind order,
 * so a new kind needs an entry at the same position in both.
 */
#include "graph/registry.h"

#include <new>

namespace {

const char* const kKindNames[kNodeKindCount] = {
    "PyramidNode", "AddNode", "ClearNode", "GroupNode", "TargetNode", "PassNode",
    "TargetPassNode", "TextNode", "AttachmentNode", "MultiplyNode", "TimeNode", "ClipNode",
    "SyncNode",
};

}  // namespace

// Constant-initialised with function addresses, so the table is filled before any dynamic
// initialiser runs.
std::array<NodeFactory, kNodeKindCount> nodeFactories = {
    makeNode<ProgramNode>,  // Pyramid
    makeNode<Node>,         // Add
    makeNode<Node>,         // Clear
    makeNode<Node>,         // Group
    makeNode<Node>,         // Target
    makeNode<ProgramNode>,  // Pass
    makeNode<ProgramNode>,  // TargetPass
    makeNode<Node>,         // Text
    makeNode<Node>,         // Attachment
    makeNode<Node>,         // Multiply
    makeNode<Node>,         // Time
    makeNode<Node>,         // Clip
    makeNode<Node>,         // Sync
};

const char* nodeKindName(int32_t kind)
{
    return kind >= 0 && kind < kNodeKindCount ? kKindNames[kind] : "?";
}

const char* paramTypeName(int32_t type)
{
    switch (static_cast<ParamType>(type)) {
    case ParamType::Int:
        return "int";
    case ParamType::Float:
        return "float";
    case ParamType::Texture:
        return "texture";
    case ParamType::Image:
        return "image";
    case ParamType::StorageBuffer:
        return "storageBuffer";
    case ParamType::Program:
        return "program";
    case ParamType::Framebuffer:
        return "framebuffer";
    }
    // Reached by a number outside the enum. Unlike nodeKindName, which answers "?", this gives
    // null, so test the result before printing it.
    return nullptr;
}

bool isDrawingKind(int32_t kind)
{
    switch (static_cast<NodeKind>(kind)) {
    case NodeKind::Clear:
    case NodeKind::Pass:
    case NodeKind::TargetPass:
    case NodeKind::Pyramid:
    case NodeKind::Text:
        return true;
    default:
        return false;
    }
}

void registerNodeFactory(NodeKind kind, NodeFactory factory)
{
    nodeFactories[static_cast<int>(kind)] = factory;
}

Node* createNode(int32_t kind)
{
    if (kind < 0 || kind >= kNodeKindCount)
        return nullptr;
    Node* node = nodeFactories[kind]();
    // Set here for every kind, so a factory need not know which kind it serves.
    if (node)
        node->kind = kind;
    return node;
}
