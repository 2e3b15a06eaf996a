// The editor inside the live show: the one owner of its ImGui context, the
// SDL2 input and OpenGL 3 drawing backends, the settings file that keeps
// the panels' places (under the user's configuration folder, never beside
// the show), the panels, and the show document they edit. F2 opens and
// closes it; while it is open the mouse cursor shows and the keys ImGui
// wants stay away from the show. Closed, it costs nothing: ImGui is not
// called at all (and until it first opens, there is no context). Main
// thread, the show's context current.
//
// The document (editor/model/show_document.h) is made when the editor first
// opens: of the --project file, or, for a show without one (the built-in
// invitation, a packed show), of the export writer's text, saved under a
// name the maker types. Each edit a panel makes goes to the document, then
// the running show takes the document's compiled show for the next frame.
// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves (its one line
// in the Problems panel and on standard error). A file changed on disk under
// unsaved edits (a save refused, or live reload taking another program's
// save) is said in the Problems panel, which offers Reload and Keep mine.
// Quitting (Escape, the window closed) with unsaved edits asks once; the
// same again quits.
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
#include "editor/editor_panels.h"
#include "editor/curves_panel.h"
#include "editor/problems_panel.h"
#include "editor/timeline_panel.h"

class ImGuiSdlInput;
class ShowDocument;
class Window;

// <the user's configuration folder>/vantorix/editor.ini; nullopt when the
// folder cannot be known.
std::optional<std::filesystem::path> editorSettingsFile();

// A panel made when it is first drawn (the editor is open then, its
// document made), of a class with a draw() of its own.
template <class Panel>
class MadePanel final : public EditorPanel {
public:
    explicit MadePanel(std::function<Panel()> make) : make_(std::move(make)) {}
    void draw(LiveContext& context, EditorActions&) override
    {
        // Without a show there is nothing for them to show.
        if (!context.session)
            return;
        if (!panel_)
            panel_.emplace(make_());
        panel_->draw();
    }

private:
    std::function<Panel()> make_;
    std::optional<Panel> panel_;
};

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
    void beforeFrame() override;
    void afterFrame() override;
    bool wantsFrame() const override { return open_ && settleFrames_ > 0; }

    // The panels, drawn in this order (the Problems panel is the first).
    void addPanel(std::unique_ptr<EditorPanel> panel) { panels_.push_back(std::move(panel)); }
    const EditorStatus& status() const { return status_; }

private:
    bool start(std::string* error);
    // The document of the show, once; without one the panels only show.
    void makeDocument();
    // The running show takes the document's compiled show.
    bool showDocument(std::string* why);
    void undo();
    void redo();
    void save();
    void saveAs(const std::string& path);
    // Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y, Ctrl+S and the second Escape.
    void followKeys();
    // The file changed on disk: reloaded, or the player's version kept.
    void followDisk();
    void drawQuestions();

    double pictureSeconds() const;
    std::optional<SyncTempo> tempo() const;
    TimelineSource timelineSource();
    CurvesSource curvesSource();

    // EditorActions: what the panels ask.
    bool edit(const ShowEdit& edit, std::string* why) override;
    uint64_t newDrag() override { return ++lastDrag_; }
    void select(int32_t node) override { context_.selectedNode = node; }
    void say(const std::string& line) override;

    Window& window_;
    LiveContext& context_;
    std::unique_ptr<EditorPanels> imgui_;  // made when it first opens
    std::unique_ptr<ImGuiSdlInput> input_;
    bool rendererStarted_ = false;
    bool open_ = false;
    // Frames still to draw after an event or the opening: ImGui settles over
    // a few (a new window sizes itself, a click is a press then a release).
    int settleFrames_ = 0;
    EditorStatus status_;
    std::vector<std::unique_ptr<EditorPanel>> panels_;
    uint64_t lastDrag_ = 0;

    std::unique_ptr<ShowDocument> document_;
    bool documentTried_ = false;
    uint64_t projectChangesSeen_ = 0;
    // Quitting with unsaved edits was asked (the question is open).
    bool quitAsked_ = false;
    // The name field for a show without a file is open.
    bool askName_ = false;
    std::string name_;
};
