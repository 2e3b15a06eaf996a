// The Curves panel: the selected ClipNode's clips and tracks as curves over
// show time, each value from the clip evaluation itself (so the curve is
// what plays), with the play head and the beat grid. A click selects a key,
// a drag moves it in time and value (one step to undo), a double click (or
// Ctrl and a click) adds a key on the track there, Delete takes the selected key out; the clip's
// interpolation is chosen from a list. Every change is an edit of the show
// document (editor/model/show_edit.h), so it undoes, redoes and saves into
// the maker's file in place. Drawn inside an ImGui frame.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "editor/model/show_edit.h"
#include "editor/panel_window.h"
#include "editor/timeline_panel.h"
#include "sync/sync_timeline.h"

inline constexpr PanelPlace kCurvesPanelPlace{10.0f, 400.0f, 900.0f, 300.0f};

// What the panel reads of the show and asks of it.
struct CurvesSource {
    // The show as the document holds it; null when there is no show file to
    // edit (the invitation, a compiled show).
    std::function<const ProjectDesc*()> project;
    // Applies an edit; false with one line when it is refused.
    std::function<bool(const ShowEdit&, std::string*)> apply;
    std::function<bool()> undo;
    std::function<bool()> redo;
    // Saves the document; one line saying what was done.
    std::function<std::string()> save;
    std::function<double()> pictureSeconds;
    std::optional<SyncTempo> tempo;
};

class CurvesPanel {
public:
    CurvesPanel(CurvesSource source, int32_t& selection);
    void draw();

private:
    void drawChoices(const ProjectDesc& project);
    void drawCurves(const ProjectDesc& project, double now);
    // Edits wait for the end of the panel's frame (they replace the show
    // that its drawing reads).
    void edit(const ShowEdit& edit);
    void applyPending();

    CurvesSource source_;
    int32_t& selection_;
    int32_t shownNode_ = -1;
    int32_t clip_ = 0;
    int32_t track_ = 0;
    // The selected key and component, -1 for none.
    int32_t key_ = -1;
    int32_t component_ = -1;
    bool dragging_ = false;
    uint64_t dragSerial_ = 0;
    TimeView view_;
    bool fitView_ = true;
    std::string status_;
    std::optional<ShowEdit> pending_;
};
