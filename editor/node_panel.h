// The Node panel: each input of the selected node, a row each: its number
// and type; a constant as a widget of its type (a drag for floats and ints,
// a colour picker for three floats that make a colour, editor/node_inputs.h),
// a link as its source (a click selects that node), a program as its number
// and stage files; and the value the input carries this frame. A change is
// an edit of the show (a drag one step to undo), seen from the next frame.
#pragma once
#include <cstdint>

#include "editor/editor_panel.h"

inline constexpr PanelPlace kNodePanelPlace{10.0f, 160.0f, 300.0f, 400.0f};

class NodePanel final : public EditorPanel {
public:
    void draw(LiveContext& context, EditorActions& editor) override;

private:
    // The drag the edits since the mouse went down belong to (0: none).
    uint64_t drag_ = 0;
};
