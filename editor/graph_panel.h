// The Graph panel: the show's nodes as a list, filtered by name, kind or
// index, beside a canvas where each node is a box (laid out from the links,
// editor/graph_layout.h), its links curves from the source's right edge to
// the input on the left of the node reading it. A click selects a node in
// every panel. Dragging the canvas's empty space pans it, the wheel zooms.
// Each node that ran this frame is marked, with its GPU time this frame for
// the drawing nodes: the timer queries the benchmark reads, taken only
// while the panel shows (each frame then waits for them).
#pragma once
#include <memory>

#include <imgui.h>

#include "editor/editor_panel.h"

class GpuTimestamps;
class NodeProfiler;

inline constexpr PanelPlace kGraphPanelPlace{320.0f, 160.0f, 640.0f, 400.0f};

class GraphPanel final : public EditorPanel {
public:
    GraphPanel();
    ~GraphPanel() override;
    void draw(LiveContext& context, EditorActions& editor) override;
    void beforeFrame(LiveContext& context) override;
    void afterFrame(LiveContext& context) override;

private:
    void drawList(LiveContext& context, EditorActions& editor);
    void drawCanvas(LiveContext& context, EditorActions& editor);

    ImGuiTextFilter filter_;
    ImVec2 pan_{10.0f, 10.0f};
    float zoom_ = 1.0f;
    // Shown in the last frame: this frame is timed.
    bool shown_ = false;
    bool timing_ = false;
    std::unique_ptr<GpuTimestamps> stamps_;
    std::unique_ptr<NodeProfiler> profiler_;
    // Per node, its GPU time in the last timed frame (ms; -1 none).
    std::vector<double> milliseconds_;
};
