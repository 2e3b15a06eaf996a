#include "offline/node_description.h"

namespace {

// What the show's own programs are, for the table; others go by number.
const char* programName(int program)
{
    switch (program) {
    case 17: return "blur pyramid";
    case 18: return "bloom composite";
    case 28: return "colour grade";
    case 33: return "scene";
    default: return "";
    }
}

}  // namespace

NodeDescription describeNode(NodeGraph& graph, int32_t index)
{
    NodeDescription d;
    Node* n = graph.node(index);
    if (!n)
        return d;
    d.kind = nodeKindName(n->kind);
    if (auto* p = dynamic_cast<ProgramNode*>(n)) {
        d.program = p->programIndex();
        d.programName = programName(d.program);
    }
    return d;
}
