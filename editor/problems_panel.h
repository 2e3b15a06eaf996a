// The Problems panel: what the error panel shows over the picture (a show
// file or a shader that does not load, a sync fault) as an ImGui window,
// one message line a row, with a filter; under that the editor's own last
// line (a save's result, a refused edit) and, when the show file changed on
// disk under unsaved edits, the choice between reloading it and keeping the
// player's version. Drawn inside an ImGui frame.
#pragma once
#include <string>

#include <imgui.h>

#include "editor/editor_panel.h"

// What the editor says of its document.
struct EditorStatus {
    std::string line;  // the last save's or refused edit's line, "" for none
    bool changedOnDisk = false;
    enum class Answer { None, Reload, KeepMine };
    // Set by the panel's buttons, taken by the editor.
    Answer answer = Answer::None;
};

class ProblemsPanel final : public EditorPanel {
public:
    explicit ProblemsPanel(EditorStatus& status) : status_(status) {}
    void draw(LiveContext& context, EditorActions& editor) override;

private:
    EditorStatus& status_;
    ImGuiTextFilter filter_;
};
