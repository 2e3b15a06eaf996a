// The Preview panel: what the selected node gives this frame, live. A node
// with a texture output shows its first texture at the texture's own aspect
// (the stage --capture --node writes); float outputs show their values, the
// first one also as a plot of its last seconds. "Solo" shows the texture
// over the whole picture instead of the show's frame (at its aspect, in the
// middle), as --capture --node writes it, until unticked. Drawn inside an
// ImGui frame, the show's context current.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "editor/model/value_history.h"
#include "editor/panel_window.h"
#include "graph/node_graph.h"

inline constexpr PanelPlace kPreviewPanelPlace{560.0f, 400.0f, 350.0f, 300.0f};

struct PreviewSource {
    std::function<const NodeGraph*()> graph;  // the running show's nodes
    std::function<double()> pictureSeconds;
};

class PreviewPanel {
public:
    PreviewPanel(PreviewSource source, int32_t& selection);
    void draw();

private:
    PreviewSource source_;
    int32_t& selection_;
    int32_t shownNode_ = -1;
    ValueHistory history_{5.0};
    bool solo_ = false;
};
