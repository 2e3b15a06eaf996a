// The operator registry: one factory per NodeKind, in kind order. The graph
// engine knows no operator; each operator module registers its kinds at
// start-up (registerNodeFactory). Until a kind is registered its factory makes
// a node whose run does nothing (a ProgramNode for the three drawing kinds
// that carry a program).
#pragma once
#include <array>

#include "graph/node.h"

using NodeFactory = Node* (*)();

extern std::array<NodeFactory, kNodeKindCount> nodeFactories;

void registerNodeFactory(NodeKind kind, NodeFactory factory);

// A new node of that kind with its `kind` field set, or null for a kind
// outside 0..12 or a failed allocation.
Node* createNode(int32_t kind);

template <typename T>
Node* makeNode()
{
    return new (std::nothrow) T();
}
