// The Problems panel: what the error panel shows over the picture (a show
// file or a shader that does not load, a sync fault) as an ImGui window,
// one message line a row, with a filter. Drawn inside an ImGui frame.
#pragma once
#include <string>

#include <imgui.h>

// Where the panel opens the first time, in window pixels from the top
// left (the settings file keeps it after).
struct PanelPlace {
    float x, y, width, height;
};
inline constexpr PanelPlace kProblemsPanelPlace{10.0f, 10.0f, 300.0f, 140.0f};

// ImGui::Begin for a panel first placed at `place`; false (the window
// already ended) when the panel is collapsed or hidden.
inline bool beginPanel(const char* name, const PanelPlace& place)
{
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(place.width, place.height), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(name))
        return true;
    ImGui::End();
    return false;
}

class ProblemsPanel {
public:
    // `problems`: each unsolved problem whole, "" when all is well.
    void draw(const std::string& problems);

private:
    ImGuiTextFilter filter_;
};
