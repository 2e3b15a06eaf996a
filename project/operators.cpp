/*
 * Maps node kinds to the factories that LoadProject creates nodes through, with the kinds that
 * need no OpenGL kept separately callable.
 */
#include "project/operators.h"

#include "graph/registry.h"
#include "project/clip_node.h"
#include "project/scalar_nodes.h"
#include "project/sync_node.h"
#include "project/text_node.h"

// The page check calls this alone, over a registry filled with do-nothing nodes, so each
// registration here must replace an existing entry.
void registerAnimationOperators()
{
    registerNodeFactory(NodeKind::Group, makeNode<GroupNode>);
    registerNodeFactory(NodeKind::Add, makeNode<AddNode>);
    registerNodeFactory(NodeKind::Multiply, makeNode<MultiplyNode>);
    registerNodeFactory(NodeKind::Time, makeNode<TimeNode>);
    registerNodeFactory(NodeKind::Clip, makeNode<ClipNode>);
    registerNodeFactory(NodeKind::Sync, makeNode<SyncNode>);
}

void registerProjectOperators()
{
    registerAnimationOperators();
    // Kept out of the call above because text nodes draw.
    registerTextOperator();
}
