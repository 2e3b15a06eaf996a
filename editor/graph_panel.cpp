/*
 * Shows the node graph as a list and a canvas, and times its nodes while the panel is open.
 * beforeFrame hangs the profiler on the graph, afterFrame takes it off again and turns its
 * readings into milliseconds_, which drawCanvas prints in the boxes. draw sets shown_ for the next
 * beforeFrame, so timing starts a frame after the panel appears. List and canvas both pass a
 * choice to EditorActions and mark whatever node the context then names as selected.
 */
#include "editor/graph_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/graph_layout.h"
#include "editor/node_inputs.h"
#include "offline/gpu_timestamps.h"
#include "offline/node_profiler.h"

namespace {

// Two stamps for each drawing node and two for the frame.
constexpr int kTimestampSlots = 512;
// Sizes at zoom 1: columns start 210 apart (150 + 60) and rows 58 apart (44 + 14).
constexpr float kBoxWidth = 150.0f, kBoxHeight = 44.0f, kColumnGap = 60.0f, kRowGap = 14.0f;
constexpr ImU32 kBox = IM_COL32(45, 50, 60, 255), kSelectedBox = IM_COL32(70, 90, 140, 255),
                kEdge = IM_COL32(110, 110, 120, 255), kRan = IM_COL32(90, 210, 110, 255),
                kLink = IM_COL32(170, 170, 190, 200), kText = IM_COL32(230, 230, 230, 255),
                kDim = IM_COL32(160, 160, 170, 255);

std::string timeText(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

}  // namespace

// Both are defined here because the header only declares the types its unique_ptrs own; deleting
// them needs the full types.
GraphPanel::GraphPanel() = default;
GraphPanel::~GraphPanel() = default;

void GraphPanel::beforeFrame(LiveContext& context)
{
    // Fixed for the whole frame, so that afterFrame closes exactly what was opened here even if
    // draw changes shown_ in between.
    timing_ = shown_;
    if (!timing_)
        return;
    NodeGraph& graph = context.session->graph();
    if (!profiler_) {
        // Made at the first timed frame and then kept. The profiler refers to the stamps, which
        // are declared before it and so destroyed after it.
        stamps_ = std::make_unique<GpuTimestamps>(kTimestampSlots);
        // The lambda keeps a reference to the context, which must outlive the profiler; it asks
        // for the graph at each call instead of holding on to one.
        profiler_ = std::make_unique<NodeProfiler>(*stamps_, [&context](int32_t i) {
            const NodeGraph& g = context.session->graph();
            return i < g.nodeCount() && g.node(i) && isDrawingKind(g.node(i)->kind);
        });
    }
    graph.runObserver = profiler_.get();
    profiler_->beginFrame();
}

void GraphPanel::afterFrame(LiveContext& context)
{
    if (!timing_)
        return;
    NodeGraph& graph = context.session->graph();
    profiler_->endFrame();
    graph.runObserver = nullptr;
    // Starts again at -1, so a node without a reading this frame shows no old time.
    milliseconds_.assign(size_t(graph.nodeCount()), -1.0);
    // Several readings of one node add up: -1 is raised to 0 first, so 2 ms and then 1 ms give 3.
    // An index outside the graph is dropped.
    for (const NodeTime& t : profiler_->collect().nodes)
        if (t.node >= 0 && size_t(t.node) < milliseconds_.size())
            milliseconds_[size_t(t.node)] = std::max(0.0, milliseconds_[size_t(t.node)]) + double(t.nanoseconds) / 1e6;
}

void GraphPanel::draw(LiveContext& context, EditorActions& editor)
{
    shown_ = beginPanel("Graph", kGraphPanelPlace);
    if (!shown_)
        return;
    if (ImGui::BeginTable("graph", 2, ImGuiTableFlags_Resizable | ImGuiTableFlags_BordersInnerV)) {
        ImGui::TableSetupColumn("list", ImGuiTableColumnFlags_WidthFixed, 170.0f);
        ImGui::TableSetupColumn("canvas");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        drawList(context, editor);
        ImGui::TableNextColumn();
        drawCanvas(context, editor);
        ImGui::EndTable();
    }
    ImGui::End();
}

void GraphPanel::drawList(LiveContext& context, EditorActions& editor)
{
    // Terms are separated by commas, a leading minus excludes, and an empty filter passes every
    // label.
    filter_.Draw("##filter", -1.0f);
    ImGui::BeginChild("nodes");
    const NodeGraph& graph = context.session->graph();
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const std::string label = nodeLabel(context, i);
        if (!filter_.PassFilter(label.c_str()))
            continue;
        if (ImGui::Selectable(label.c_str(), context.selectedNode == i))
            editor.select(i);
    }
    ImGui::EndChild();
}

void GraphPanel::drawCanvas(LiveContext& context, EditorActions& editor)
{
    const NodeGraph& graph = context.session->graph();
    const std::vector<GraphPlace> places = layOutGraph(graph);
    ImGui::BeginChild("canvas", ImVec2(0, 0), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // ImGui asserts on an invisible button of zero size, hence the minimum of 1 when the panel is
    // squeezed flat.
    const ImVec2 size = ImGui::GetContentRegionAvail();
    // The canvas's own input: a click on a box selects it, a drag elsewhere
    // pans, the wheel zooms about the mouse.
    ImGui::InvisibleButton("canvas", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const ImGuiIO& io = ImGui::GetIO();
    // Reads pan_ and zoom_ at each call, so the drawing below already follows this frame's input.
    // At zoom 1 and pan (10, 10), column 2, row 1 lies at (430, 68) from the origin.
    auto boxAt = [&](int32_t i) {
        const GraphPlace& g = places[size_t(i)];
        const ImVec2 at(origin.x + pan_.x + float(g.column) * (kBoxWidth + kColumnGap) * zoom_,
                        origin.y + pan_.y + float(g.row) * (kBoxHeight + kRowGap) * zoom_);
        return std::pair{at, ImVec2(at.x + kBoxWidth * zoom_, at.y + kBoxHeight * zoom_)};
    };
    int32_t under = -1;
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const auto [a, b] = boxAt(i);
        if (io.MousePos.x >= a.x && io.MousePos.x < b.x && io.MousePos.y >= a.y && io.MousePos.y < b.y)
            under = i;
    }
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && under >= 0)
        editor.select(under);
    // The item stays active while the button is held, even with the mouse outside the canvas; the
    // threshold of 0 makes the first pixel count.
    if (ImGui::IsItemActive() && under < 0 && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
        pan_.x += io.MouseDelta.x;
        pan_.y += io.MouseDelta.y;
    }
    // The right button pans from anywhere, boxes included.
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Right, 0.0f)) {
        pan_.x += io.MouseDelta.x;
        pan_.y += io.MouseDelta.y;
    }
    if (hovered && io.MouseWheel != 0.0f) {
        // Only the wheel's direction counts. At either limit next equals zoom_, and the pan stays
        // too.
        const float next = std::clamp(zoom_ * (io.MouseWheel > 0 ? 1.1f : 1.0f / 1.1f), 0.2f, 3.0f);
        // The point under the mouse stays there.
        const ImVec2 m(io.MousePos.x - origin.x, io.MousePos.y - origin.y);
        // Needs the old zoom_, so that is replaced last. With the mouse at 200, pan 10 and zoom 1
        // to 1.1, the pan becomes 200 - 190 * 1.1 = -9.
        pan_.x = m.x - (m.x - pan_.x) * next / zoom_;
        pan_.y = m.y - (m.y - pan_.y) * next / zoom_;
        zoom_ = next;
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    // Links under the boxes: from the source's right edge to the reader's
    // left edge, at the input's height.
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const Node* n = graph.node(i);
        if (!n)
            continue;
        const auto [a, b] = boxAt(i);
        for (int k = 0; k < n->inputCount; ++k) {
            // A source outside the graph has no place to start a curve from.
            const int32_t source = n->inputs[size_t(k)].source;
            if (source < 0 || source >= graph.nodeCount())
                continue;
            const auto [sa, sb] = boxAt(source);
            const ImVec2 from(sb.x, (sa.y + sb.y) * 0.5f);
            // Inputs divide the left edge evenly: three of them sit at 1/4, 2/4 and 3/4 of the
            // height.
            const ImVec2 to(a.x, a.y + (b.y - a.y) * float(k + 1) / float(n->inputCount + 1));
            // The minimum keeps the curve leaving rightwards and arriving from the left even when
            // the reader is close by or further left.
            const float bend = std::max(30.0f * zoom_, (to.x - from.x) * 0.5f);
            draw->AddBezierCubic(from, ImVec2(from.x + bend, from.y), ImVec2(to.x - bend, to.y), to, kLink,
                                 1.5f * zoom_);
        }
    }
    const float fontSize = ImGui::GetFontSize() * std::clamp(zoom_, 0.5f, 1.5f);
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        // May be null: the box is still drawn, with "none" for its kind.
        const Node* n = graph.node(i);
        const auto [a, b] = boxAt(i);
        const bool ran = n && n->lastRunFrame == graph.frameCounter && n->evaluated;
        draw->AddRectFilled(a, b, context.selectedNode == i ? kSelectedBox : kBox, 4.0f * zoom_);
        draw->AddRect(a, b, ran ? kRan : kEdge, 4.0f * zoom_, 0, ran ? 2.5f : 1.0f);
        if (zoom_ < 0.35f)
            continue;
        const std::string name = nodeName(context, i);
        // Appended, not "#" + ...: GCC 12 warns of an overlap that is not there.
        std::string first = "#";
        first += std::to_string(i);
        first += " ";
        first += name;
        std::string second = n ? nodeKindName(n->kind) : "none";
        // milliseconds_ can be shorter than the graph, as before the first timed frame; such a
        // node, or one at -1, just says that it ran.
        if (ran && size_t(i) < milliseconds_.size() && milliseconds_[size_t(i)] >= 0)
            second += "  " + timeText(milliseconds_[size_t(i)]);
        else if (ran)
            second += "  ran";
        draw->PushClipRect(a, b, true);
        draw->AddText(ImGui::GetFont(), fontSize, ImVec2(a.x + 5 * zoom_, a.y + 4 * zoom_), kText, first.c_str());
        draw->AddText(ImGui::GetFont(), fontSize, ImVec2(a.x + 5 * zoom_, a.y + 4 * zoom_ + fontSize + 2),
                      ran ? kRan : kDim, second.c_str());
        draw->PopClipRect();
    }
    draw->PopClipRect();
    ImGui::EndChild();
}
