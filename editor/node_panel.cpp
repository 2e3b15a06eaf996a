/*
 * Draws the selected node's inputs as a table and turns a changed widget into an edit of the show.
 * Widgets start from the document's constants where it has them, while the last column shows the
 * word the running node resolves this frame. An edit goes through the editor and replaces the
 * running nodes, so the table stops after the first one and the rest is drawn again next frame.
 * Edits made during one mouse press share a drag number, which draw() clears once the button is
 * up.
 */
#include "editor/node_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>

#include "editor/model/show_document.h"
#include "editor/node_inputs.h"

void NodePanel::draw(LiveContext& context, EditorActions& editor)
{
    // On false the window is already ended, so this return makes no End call; the returns further
    // down do.
    if (!beginPanel("Node", kNodePanelPlace))
        return;
    // A drag lasts while the mouse is held.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
        drag_ = 0;
    NodeGraph& graph = context.session->graph();
    const int32_t selected = context.selectedNode;
    // The selection can outlive the node it named, so the index is checked against the graph on
    // each draw.
    Node* node = selected >= 0 && selected < graph.nodeCount() ? graph.node(selected) : nullptr;
    if (!node) {
        ImGui::TextDisabled("No node selected: choose one in the Graph panel.");
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted(nodeLabel(context, selected).c_str());
    if (!context.document)
        ImGui::TextDisabled("Shown, not edited: the show has no document.");
    const std::vector<int> colours = colourInputs(*node, nodeName(context, selected));
    // A constant as the show's text has it: the running node may hold it
    // changed (sizes moved to the render scale).
    const NodeDesc* described = nullptr;
    // The document is checked on its own, as its node list need not match the running graph's.
    if (context.document && size_t(selected) < context.document->project().nodes.size())
        described = &context.document->project().nodes[size_t(selected)];
    // Falls back to the running node's value when the document lacks the input or has it linked.
    auto constant = [&](int i) {
        if (described && size_t(i) < described->inputs.size() && described->inputs[size_t(i)].source < 0)
            return described->inputs[size_t(i)].value;
        return node->inputs[size_t(i)].value;
    };
    // An edit replaces the running show's nodes: `node` is gone after it.
    bool edited = false;
    // The first change of a mouse press takes a new drag number and later ones reuse it. A value
    // typed in with no button held gets a fresh number, as drag_ is zeroed at the start of that
    // frame.
    auto change = [&](int first, std::vector<uint32_t> words) {
        if (drag_ == 0)
            drag_ = editor.newDrag();
        std::string why;
        editor.edit(ShowEdit{SetConstants{selected, first, std::move(words)}, drag_}, &why);
        edited = true;
    };
    if (ImGui::BeginTable("inputs", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("input", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("value");
        ImGui::TableSetupColumn("this frame", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableHeadersRow();
        int colourLeft = 0;  // rows still inside the colour above
        // `edited` is tested after `node->inputCount` has been read at the loop's head only when
        // no edit was made in the rows before; the row that edits must therefore not touch `node`
        // again.
        for (int i = 0; i < node->inputCount && !edited; ++i) {
            // A copy, as is `carried` below: the row's last cell is drawn after change() may have
            // replaced the node.
            const NodeInput in = node->inputs[size_t(i)];
            const uint32_t carried = *node->resolveInput(i);
            ImGui::PushID(i);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const char* type = paramTypeName(in.type);
            ImGui::Text("%d %s", i, type ? type : "?");
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-1.0f);
            const bool colour = std::find(colours.begin(), colours.end(), i) != colours.end();
            if (colour) {
                float rgb[3];
                for (int k = 0; k < 3; ++k)
                    rgb[k] = wordToFloat(constant(i + k));
                // The three words go out as one edit starting at input i, so undo takes the whole
                // colour back together.
                if (ImGui::ColorEdit3("##colour", rgb, ImGuiColorEditFlags_Float))
                    change(i, {floatToWord(rgb[0]), floatToWord(rgb[1]), floatToWord(rgb[2])});
                // The next two rows belong to this colour: 2 marks the green one, 1 the blue one,
                // and at 0 rows get widgets again.
                colourLeft = 2;
            } else if (colourLeft > 0) {
                ImGui::TextDisabled(colourLeft == 2 ? "the colour's green" : "the colour's blue");
                --colourLeft;
            } else if (in.source >= 0) {
                // For a link, `source` is the node it comes from and `value` the number of that
                // node's output, not a constant.
                const std::string from = nodeLabel(context, in.source) + " output " + std::to_string(in.value);
                if (ImGui::SmallButton(from.c_str()))
                    editor.select(in.source);
            } else if (in.type == int32_t(ParamType::Program)) {
                ImGui::TextUnformatted(programLabel(wordToInt(in.value)).c_str());
            } else if (in.type == int32_t(ParamType::Float)) {
                const uint32_t word = constant(i);
                float v = wordToFloat(word);
                // The step per pixel is a hundredth of the value: 50 moves by 0.5. The floor of
                // 0.001 lets a value of 0 be dragged at all.
                const float speed = std::max(std::fabs(v) * 0.01f, 0.001f);
                // Equal limits of 0 mean no limits to ImGui. Comparing the words keeps a report
                // that leaves the same bits from becoming an edit.
                if (ImGui::DragFloat("##float", &v, speed, 0.0f, 0.0f, "%.4g") && floatToWord(v) != word)
                    change(i, {floatToWord(v)});
            } else if (in.type == int32_t(ParamType::Int)) {
                const uint32_t word = constant(i);
                int v = wordToInt(word);
                if (ImGui::DragInt("##int", &v, 0.25f) && intToWord(v) != word)
                    change(i, {intToWord(v)});
            } else {
                // The source is negative here, since links were handled above; one such value
                // stands for the screen.
                ImGui::TextDisabled("%s", in.source == kScreenSource ? "the screen" : "a constant");
            }
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(wordText(in.type, carried).c_str());
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::End();
}
