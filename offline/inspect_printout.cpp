#include "offline/inspect_printout.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "graph/node_graph.h"
#include "project/embedded_project.h"
#include "project/font_metrics.h"
#include "project/graph_printout.h"
#include "project/latin1_text.h"
#include "project/loader.h"
#include "project/show_project.h"
#include "project/show_text.h"
#include "project/text_layout.h"

namespace {

// TextNode inputs the page in view is worked out from.
constexpr int kTextX = 0, kTextSize = 2, kTextWidth = 8, kTextHeight = 9;

// An input a kind does not read: numbered as the show file counts inputs.
constexpr const char* kOther = "input";

// The inputs every node of a kind has, in order; a program node's
// parameters and a group's values come between or after them.
struct KindInputs {
    std::vector<const char*> head;  // from input 0
    const char* repeated = nullptr;  // what the inputs after the head are, numbered from 0
    std::vector<const char*> tail;  // the last inputs
};

KindInputs kindInputs(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Pyramid:
    case NodeKind::TargetPass:
        return {{"program", "width", "height"}, "parameter", {}};
    case NodeKind::Pass:
        return {{"program"}, "parameter", {"framebuffer", "width", "height"}};
    case NodeKind::Clear:
        return {{"red", "green", "blue", "depth"}, kOther, {"framebuffer", "width", "height"}};
    case NodeKind::Target:
        return {{"width", "height", "colours", "depth"}, kOther, {}};
    case NodeKind::Attachment:
        return {{"attachment"}, kOther, {"framebuffer", "width", "height"}};
    case NodeKind::Text:
        return {{"x", "y", "size", "red", "green", "blue", "centre", "framebuffer", "width", "height"}, kOther, {}};
    case NodeKind::Add:
    case NodeKind::Multiply:
        return {{"a", "b"}, kOther, {}};
    case NodeKind::Clip:
        return {{"time", "loop"}, kOther, {}};
    case NodeKind::Group:
        return {{}, "value", {}};
    case NodeKind::Time:
    case NodeKind::Sync:
        break;
    }
    return {{}, kOther, {}};
}

// The nodes' names, from the show's readable source; none for a blob.
std::vector<std::string> nodeNames()
{
    std::string_view source = showProjectSource();
    if (source.empty() && showProjectBlob().data() == embeddedProjectBlob().data())
        source = embeddedProjectSource();
    ProjectDesc project;
    std::vector<std::string> names;
    if (source.empty() || !readShowText(source, project, nullptr))
        return names;
    for (const NodeDesc& node : project.nodes)
        names.push_back(node.name);
    return names;
}

// An int size behind a TextNode input, as it will be drawn: followed back
// through the pass-throughs to the constant, or to the target whose size it
// publishes (a target's outputs 1 and 2 are its inputs 0 and 1). Inert
// here, the target publishes nothing itself.
int32_t drawnSize(NodeGraph& graph, Node& node, int input)
{
    const Node::InputOrigin origin = node.originOf(input);
    if (!origin.node)
        return 0;
    const NodeInput& in = origin.node->inputs[static_cast<size_t>(origin.input)];
    if (in.source < 0)
        return origin.node->inputInt(origin.input);
    Node* source = graph.node(in.source);
    if (source->kind == static_cast<int32_t>(NodeKind::Target) && in.value >= 1 && in.value <= 2)
        return source->inputInt(static_cast<int>(in.value) - 1);
    return 0;
}

// "page 2 of 6 in view: \"it is that time\"", "pages 1 and 2 of 6 in view:
// ...", or "no page in view".
std::string pageInView(NodeGraph& graph, int32_t index, const std::string& text)
{
    Node& node = *graph.node(index);
    const int32_t width = drawnSize(graph, node, kTextWidth), height = drawnSize(graph, node, kTextHeight);
    const std::vector<TextSegment> pages = textSegments(text);
    if (width <= 0 || height <= 0 || pages.empty())
        return "no page in view";
    std::set<size_t> inView;
    for (const GlyphSpan& g : layoutRow(text, showFontMetrics(), node.inputFloat(kTextX), node.inputFloat(kTextSize),
                                        float(width) / float(height))) {
        if (g.right <= -1.0f || g.left >= 1.0f)
            continue;
        for (size_t p = 0; p < pages.size(); ++p)
            if (g.column >= pages[p].column && g.column < pages[p].column + pages[p].length)
                inView.insert(p);
    }
    if (inView.empty())
        return "no page in view";
    const std::vector<size_t> shown(inView.begin(), inView.end());
    std::string numbers, words;
    for (size_t k = 0; k < shown.size(); ++k) {
        const char* joint = k == 0 ? "" : k + 1 == shown.size() ? " and " : ", ";
        const TextSegment& page = pages[shown[k]];
        numbers += joint + std::to_string(shown[k] + 1);
        words += std::string(joint) + "\"" +
                 utf8FromLatin1(std::string_view(text).substr(size_t(page.column), size_t(page.length))) + "\"";
    }
    return std::string(inView.size() == 1 ? "page " : "pages ") + numbers + " of " + std::to_string(pages.size()) +
           " in view: " + words;
}

std::string inputsLine(NodeGraph& graph, Node& node, const std::vector<std::string>& names)
{
    const std::vector<std::string> labels = inputLabels(node.kind, node.inputCount);
    std::string line;
    for (int i = 0; i < node.inputCount; ++i) {
        const NodeInput& in = node.inputs[static_cast<size_t>(i)];
        line += (i == 0 ? "" : "  ") + labels[static_cast<size_t>(i)] + " " +
                formatWord(*node.resolveInput(i), in.type);
        if (in.source == kScreenSource) {
            line += " (the screen)";
        } else if (in.source >= 0 && in.source < graph.nodeCount()) {
            const size_t from = static_cast<size_t>(in.source);
            line += " (from " + std::to_string(in.source) +
                    (from < names.size() && !names[from].empty() ? " " + names[from] : "") + " output " +
                    std::to_string(in.value) + ")";
        }
    }
    return line;
}

}  // namespace

std::vector<std::string> inputLabels(int32_t kind, int32_t inputCount)
{
    const KindInputs k = kindInputs(static_cast<NodeKind>(kind));
    const size_t count = static_cast<size_t>(std::max(inputCount, 0));
    std::vector<std::string> labels(count);
    const size_t tailStart = count >= k.head.size() + k.tail.size() ? count - k.tail.size() : count;
    for (size_t i = 0; i < count; ++i) {
        if (i < k.head.size())
            labels[i] = k.head[i];
        else if (i >= tailStart)
            labels[i] = k.tail[i - tailStart];
        else
            labels[i] = std::string(k.repeated) + " " + std::to_string(k.repeated == kOther ? i : i - k.head.size());
    }
    return labels;
}

int inspectPrintout(double seconds, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string> names = nodeNames();
    return inspectShow(seconds, out, err,
                       [&names](NodeGraph& graph, const ProjectLoadInfo& info, int32_t i, std::ostream& o) {
                           Node& node = *graph.node(i);
                           if (static_cast<size_t>(i) < names.size() && !names[static_cast<size_t>(i)].empty())
                               o << "   name " << names[static_cast<size_t>(i)] << '\n';
                           if (node.inputCount > 0)
                               o << "   inputs " << inputsLine(graph, node, names) << '\n';
                           for (const auto& [index, text] : info.texts)
                               if (index == i)
                                   o << "   " << pageInView(graph, i, text) << '\n';
                       });
}
