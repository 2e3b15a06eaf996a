// The editor in the browser page: the player's panels (editor/editor_panels.h)
// over the page's WebGL2 canvas, drawn by ImGui's OpenGL 3 backend on its
// OpenGL ES 3 path and fed by the page's own events (web/imgui_page_input.h).
// F2 opens and closes it; while it is open the keys and clicks ImGui takes
// (typing in a field, a click on a panel) do not reach the show, and Ctrl+S
// downloads the show as a .vxshow file. The panels' places are kept in the
// browser's local storage. Closed, it costs nothing: no ImGui call, no event
// listener of its own, and until it first opens no ImGui context. Main
// thread, the canvas's context current.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <emscripten/html5.h>
#include <imgui.h>

#include "editor/editor_panels.h"

class ImGuiPageInput;

// What the page's panels read of the live show.
struct EditorContext {
    // Each unsolved problem whole, "" when none.
    std::function<std::string()> problems;
};

class PageEditor {
public:
    // `showName`: the download's name without its extension.
    PageEditor(EditorContext context, std::string showName);
    ~PageEditor();
    PageEditor(const PageEditor&) = delete;
    PageEditor& operator=(const PageEditor&) = delete;

    // False with `error` set when ImGui cannot draw on this context.
    bool open(std::string* error);
    void close();
    bool isOpen() const { return open_; }

    // A key-down of the page, before the show's keys: true when the editor
    // took it (F2 always; open, Ctrl+S and what ImGui wants).
    bool takeKey(const EmscriptenKeyboardEvent& event);
    // Over the show's finished frame.
    void afterFrame();

    // The WebGL context went and came back: ImGui's objects went with it.
    void contextLost();
    void contextRestored();

    // Ctrl+S: the show's .vxshow text as a download; false with `error`.
    bool save(std::string* error);
    // The panels' places into the page's local storage: as ImGui asks,
    // when the editor closes and when the page is hidden.
    void keepSettings();

private:
    bool startRenderer(std::string* error);
    void listen(bool on);

    EditorContext context_;
    std::string showName_;
    std::unique_ptr<EditorPanels> panels_;
    ImGuiTextFilter problemsFilter_;
    std::unique_ptr<ImGuiPageInput> input_;
    bool rendererStarted_ = false;
    bool open_ = false;
};
