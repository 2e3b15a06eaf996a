// What every panel of the editor draws with, in the player and in the page:
// its window's first place, and the problems' lines under a filter. Drawn
// inside an ImGui frame; nothing of the live show's.
#pragma once
#include <string>

#include <imgui.h>

// Where a panel opens the first time, in window pixels from the top left
// (the settings file keeps it after).
struct PanelPlace {
    float x, y, width, height;
};

inline constexpr PanelPlace kProblemsPanelPlace{10.0f, 10.0f, 300.0f, 140.0f};

// Inside the editor's frame: the panel's window `name` opened at `place` the
// first time; false (and the window ended) when it is collapsed, else the
// caller draws into it and ends it (ImGui::End).
bool beginPanel(const char* name, const PanelPlace& place);

// `problems` (each unsolved problem whole, "" when none) a line a row, those
// `filter` passes, in a child region of their own.
void drawProblemLines(const std::string& problems, const ImGuiTextFilter& filter);
