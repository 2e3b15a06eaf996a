// The editor's panels in their own ImGui context, with no backend: the host
// feeds the context's input (SDL2's backend in the player, the page's own
// events in the browser) and draws what a frame of the panels makes
// (ImGui's OpenGL 3 backend, desktop or ES). So the panels are the same in
// every build. The context is current from construction on; main thread.
#pragma once
#include <functional>
#include <string>

#include "editor/problems_panel.h"

struct ImDrawData;
struct ImGuiContext;

// What the panels read of the live show.
struct EditorContext {
    // Each unsolved problem whole (the error panel's text), "" when none.
    std::function<std::string()> problems;
};

class EditorPanels {
public:
    // `settingsFile`: where ImGui keeps the panels' places, read now and
    // written as they change and at the end; "" when the host keeps them
    // itself (ImGui then raises io.WantSaveIniSettings).
    EditorPanels(EditorContext context, std::string settingsFile);
    ~EditorPanels();
    EditorPanels(const EditorPanels&) = delete;
    EditorPanels& operator=(const EditorPanels&) = delete;

    ImGuiContext* imgui() const { return imgui_; }
    // One frame of every panel, the input of the frame fed already: what
    // the host's renderer draws.
    ImDrawData* draw();

private:
    EditorContext context_;
    std::string settingsFile_;  // ImGui keeps a pointer to its text
    ImGuiContext* imgui_ = nullptr;
    ProblemsPanel problems_;
};
