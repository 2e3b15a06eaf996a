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

#include "app/live_tool.h"
#include "editor/curves_panel.h"
#include "editor/node_selection.h"
#include "editor/preview_panel.h"
#include "editor/problems_panel.h"
#include "editor/text_panel.h"
#include "editor/timeline_panel.h"

class ImGuiSdlInput;
class Window;
struct ImGuiContext;

// What the panels read of the live show.
struct EditorContext {
    // Each unsolved problem whole (the error panel's text), "" when none.
    std::function<std::string()> problems;
    // The time line's view of the show, asked for once, when the editor
    // first opens; none, no Time line panel.
    std::function<TimelineSource()> timeline = nullptr;
    // The same for the Curves panel.
    std::function<CurvesSource()> curves = nullptr;
    // And for the Text panel.
    std::function<TextSource()> text = nullptr;
    // And for the Preview panel.
    std::function<PreviewSource()> preview = nullptr;
};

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
    ImGuiContext* imgui_ = nullptr;
    std::unique_ptr<ImGuiSdlInput> input_;
    bool rendererStarted_ = false;
    std::string settingsFile_;
    bool open_ = false;
    // Frames still to draw after an event or the opening: ImGui settles over
    // a few (a new window sizes itself, a click is a press then a release).
    int settleFrames_ = 0;
    ProblemsPanel problems_;
    std::optional<TimelinePanel> timeline_;
    NodeSelection selection_;
    std::optional<CurvesPanel> curves_;
    std::optional<TextPanel> text_;
    std::optional<PreviewPanel> preview_;
};
