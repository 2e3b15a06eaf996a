// The editor's ImGui context, with no backend: its style and the settings
// file that keeps the panels' places. The host feeds the context's input
// (SDL2's backend in the player, the page's own events in the browser),
// draws its panels inside a frame, and draws what the frame makes (ImGui's
// OpenGL 3 backend, desktop or ES). So the panels' frame is the same in every
// build. The context is current from construction on; main thread.
#pragma once
#include <functional>
#include <string>

struct ImDrawData;
struct ImGuiContext;

class EditorPanels {
public:
    // `settingsFile`: where ImGui keeps the panels' places, read now and
    // written as they change and at the end; "" when the host keeps them
    // itself (ImGui then raises io.WantSaveIniSettings).
    explicit EditorPanels(std::string settingsFile);
    ~EditorPanels();
    EditorPanels(const EditorPanels&) = delete;
    EditorPanels& operator=(const EditorPanels&) = delete;

    ImGuiContext* imgui() const { return imgui_; }
    // One frame, in which `panels` draws them, the input of the frame fed
    // already: what the host's renderer draws.
    ImDrawData* draw(const std::function<void()>& panels);

private:
    std::string settingsFile_;  // ImGui keeps a pointer to its text
    ImGuiContext* imgui_ = nullptr;
};
