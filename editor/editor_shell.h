// The editor inside the live show: the one owner of its ImGui context, the
// SDL2 input and OpenGL 3 drawing backends, the settings file that keeps
// the panels' places (under the user's configuration folder, never beside
// the show), and the panels. F2 opens and closes it; while it is open the
// mouse cursor shows and the keys ImGui wants stay away from the show.
// Closed, it costs nothing: ImGui is not called at all (and until it first
// opens, there is no context). Main thread, the show's context current.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "app/live_context.h"
#include "app/live_tool.h"
#include "editor/editor_panel.h"
#include "editor/problems_panel.h"

class ImGuiSdlInput;
class Window;
struct ImGuiContext;

// <the user's configuration folder>/vantorix/editor.ini; nullopt when the
// folder cannot be known.
std::optional<std::filesystem::path> editorSettingsFile();

class EditorShell final : public LiveTool, private EditorActions {
public:
    // The panels read and change the show through `context`.
    EditorShell(Window& window, LiveContext& context);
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

    // The panels, drawn in this order (the Problems panel is the first).
    void addPanel(std::unique_ptr<EditorPanel> panel) { panels_.push_back(std::move(panel)); }
    const EditorStatus& status() const { return status_; }

private:
    bool start(std::string* error);

    // EditorActions: what the panels ask.
    bool edit(const ShowEdit& edit, std::string* why) override;
    uint64_t newDrag() override { return ++lastDrag_; }
    void select(int32_t node) override { context_.selectedNode = node; }
    void say(const std::string& line) override;

    Window& window_;
    LiveContext& context_;
    ImGuiContext* imgui_ = nullptr;
    std::unique_ptr<ImGuiSdlInput> input_;
    bool rendererStarted_ = false;
    std::string settingsFile_;
    bool open_ = false;
    // Frames still to draw after an event or the opening: ImGui settles over
    // a few (a new window sizes itself, a click is a press then a release).
    int settleFrames_ = 0;
    EditorStatus status_;
    std::vector<std::unique_ptr<EditorPanel>> panels_;
    uint64_t lastDrag_ = 0;
};
