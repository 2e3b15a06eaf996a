#include "editor/editor_panels.h"

#include <imgui.h>

EditorPanels::EditorPanels(std::string settingsFile) : settingsFile_(std::move(settingsFile))
{
    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file of the host's, ImGui would write imgui.ini into the
    // working directory, beside the show; the panels' places are the user's.
    io.IniFilename = settingsFile_.empty() ? nullptr : settingsFile_.c_str();
    // Paused, frames are drawn only on events: a blinking cursor would stop
    // half way.
    io.ConfigInputTextCursorBlink = false;
    ImGui::StyleColorsDark();
}

EditorPanels::~EditorPanels()
{
    // Writes the settings file, when there is one.
    ImGui::DestroyContext(imgui_);
}

ImDrawData* EditorPanels::draw(const std::function<void()>& panels)
{
    ImGui::SetCurrentContext(imgui_);
    ImGui::NewFrame();
    panels();
    ImGui::Render();
    return ImGui::GetDrawData();
}
