// What the panels that edit the show document share: their window with the
// document's show, the list that chooses the node they show, and Undo, Redo
// and Save with the line that says what the last of them did (or why an
// edit was refused).
#pragma once
#include <functional>
#include <string>

#include <imgui.h>

#include "editor/panel_window.h"
#include "graph/node.h"
#include "project/project_description.h"

// The panel's window begun, and the show to edit; null (the window ended, or
// saying there is nothing to edit) when it is collapsed or there is none.
inline const ProjectDesc* beginDocumentPanel(const char* name, const PanelPlace& place,
                                             const std::function<const ProjectDesc*()>& project)
{
    if (!beginPanel(name, place))
        return nullptr;
    const ProjectDesc* show = project ? project() : nullptr;
    if (!show) {
        ImGui::TextDisabled("No show file to edit: give --project a .vxshow file.");
        ImGui::End();
    }
    return show;
}

inline std::string nodeLabel(const ProjectDesc& project, size_t i)
{
    const NodeDesc& n = project.nodes[i];
    return n.name.empty() ? "node " + std::to_string(i) : n.name + " (" + std::to_string(i) + ")";
}

// The nodes of `kind` to choose the selection from.
inline void chooseNode(const char* id, const ProjectDesc& project, NodeKind kind, int32_t& selection)
{
    const int32_t selected = selection;
    const bool valid = selected >= 0 && size_t(selected) < project.nodes.size();
    ImGui::SetNextItemWidth(180.0f);
    if (ImGui::BeginCombo(id, valid ? nodeLabel(project, size_t(selected)).c_str() : "(no node)")) {
        for (size_t i = 0; i < project.nodes.size(); ++i)
            if (project.nodes[i].kind == static_cast<int32_t>(kind) &&
                ImGui::Selectable(nodeLabel(project, i).c_str(), int32_t(i) == selected))
                selection = int32_t(i);
        ImGui::EndCombo();
    }
}

inline void documentButtons(const std::function<bool()>& undo, const std::function<bool()>& redo,
                            const std::function<std::string()>& save, std::string& status, const char* hint)
{
    if (ImGui::Button("Undo") && undo)
        undo();
    ImGui::SameLine();
    if (ImGui::Button("Redo") && redo)
        redo();
    ImGui::SameLine();
    if (ImGui::Button("Save") && save)
        status = save();
    ImGui::SameLine();
    // One line, however long: the widgets below stay where they are.
    if (!status.empty())
        ImGui::TextUnformatted(status.c_str());
    else
        ImGui::TextDisabled("%s", hint);
}
