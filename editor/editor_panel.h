// A panel of the show's editor: an ImGui window drawn inside the editor's
// frame, a thin view on the context (app/live_context.h: the session, the
// transport, the document, the selection). What it changes in the show it
// asks of the editor (EditorActions), which applies it to the document, with
// undo, and to the running show from the next frame. The shell draws its
// panels in the order they were added (editor/editor_shell.h).
#pragma once
#include <cstdint>
#include <string>

#include "app/live_context.h"
#include "editor/model/show_edit.h"
#include "editor/panel_window.h"

class EditorActions {
public:
    virtual ~EditorActions() = default;
    // Applies `edit` to the document and then to the running show. False
    // with why (said in the Problems panel too) when the document refuses
    // it or the editor has no document; the show is then as it was.
    virtual bool edit(const ShowEdit& edit, std::string* why) = 0;
    // A number for the edits of one drag (ShowEdit::drag), which undo as
    // one step.
    virtual uint64_t newDrag() = 0;
    // The node every panel shows (-1: none).
    virtual void select(int32_t node) = 0;
    // One line for the Problems panel and standard error.
    virtual void say(const std::string& line) = 0;
};

class EditorPanel {
public:
    virtual ~EditorPanel() = default;
    // Inside the editor's ImGui frame.
    virtual void draw(LiveContext& context, EditorActions& editor) = 0;
    // While the editor is open, before the show's frame is evaluated and
    // once it is drawn (before the panels): a panel that measures the frame.
    virtual void beforeFrame(LiveContext&) {}
    virtual void afterFrame(LiveContext&) {}
};
