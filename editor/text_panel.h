// The Text panel: the selected TextNode's pages, each in a field of its
// own, edited in place. Each change is the show document's page edit,
// checked as the loader checks a show's pages (the font draws every
// character, each page rests inside its target and before the next one's
// place): a refused text stays in its field with the reason under it, and
// the last good text plays on. A run of typing in one field is one step to
// undo. Drawn inside an ImGui frame.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/show_edit.h"
#include "editor/panel_window.h"

inline constexpr PanelPlace kTextPanelPlace{320.0f, 10.0f, 590.0f, 140.0f};

// What the panel reads of the show and asks of it.
struct TextSource {
    // The show as the document holds it; null when there is no show file.
    std::function<const ProjectDesc*()> project;
    // Applies an edit; false with one line when it is refused.
    std::function<bool(const ShowEdit&, std::string*)> apply;
    std::function<bool()> undo;
    std::function<bool()> redo;
    // Saves the document; one line saying what was done.
    std::function<std::string()> save;
};

class TextPanel {
public:
    TextPanel(TextSource source, int32_t& selection);
    void draw();

private:
    TextSource source_;
    int32_t& selection_;
    int32_t shownNode_ = -1;
    // The fields (UTF-8) and what was refused in each, "" for nothing.
    std::vector<std::string> fields_;
    std::vector<std::string> refusals_;
    uint64_t typing_ = 0;
    std::string status_;
    std::optional<ShowEdit> pending_;
};
