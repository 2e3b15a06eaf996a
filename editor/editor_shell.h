// The editor inside the live show: the owner of its panels (their ImGui
// context, editor/editor_panels.h), the SDL2 input and OpenGL 3 drawing
// backends, and the settings file that keeps the panels' places (under the
// user's configuration folder, never beside the show). F2 opens and closes it; while it is open the
// mouse cursor shows and the keys ImGui wants stay away from the show.
// Closed, it costs nothing: ImGui is not called at all (and until it first
// opens, there is no context). Main thread, the show's context current.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/live_tool.h"
#include "editor/editor_panels.h"

class ImGuiSdlInput;
class Window;

// <the user's configuration folder>/vantorix/editor.ini; nullopt when the
// folder cannot be known.
std::optional<std::filesystem::path> editorSettingsFile();

class EditorShell final : public LiveTool {
public:
    EditorShell(Window& window, EditorContext context);
    ~EditorShell() override;
    EditorShell(const EditorShell&) = delete;
    EditorShell& operator=(const EditorShell&) = delete;

    // False with `error` set when ImGui cannot draw on this context; the
    // editor then stays closed.
    bool open(std::string* error);
    void close();
    bool isOpen() const { return open_; }

    bool takeEvent(WindowEvent event) override;
    void beforeFrame() override {}
    void afterFrame() override;
    bool wantsFrame() const override { return open_ && settleFrames_ > 0; }

private:
    bool start(std::string* error);

    Window& window_;
    EditorContext context_;
    std::unique_ptr<EditorPanels> panels_;  // made when it first opens
    std::unique_ptr<ImGuiSdlInput> input_;
    bool rendererStarted_ = false;
    bool open_ = false;
    // Frames still to draw after an event or the opening: ImGui settles over
    // a few (a new window sizes itself, a click is a press then a release).
    int settleFrames_ = 0;
};
