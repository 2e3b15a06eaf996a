/*
 * Begins a panel's window; a collapsed one is ended here, so the caller calls End only after true.
 */
#include "editor/editor_panel.h"

#include <imgui.h>

bool beginPanel(const char* name, const PanelPlace& place)
{
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(place.width, place.height), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(name))
        return true;
    ImGui::End();
    return false;
}
