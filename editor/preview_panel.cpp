/*
 * Shows the selected node's first texture and its float outputs, read from the running graph on
 * each draw. The selection is a reference shared with whoever owns it, so the combo here writes it
 * and a change made elsewhere is seen at the next draw. When the node differs from the last one
 * shown, the history is emptied, so the plot does not mix two nodes' values. The texture part
 * queries OpenGL for the size and leaves the 2D binding as it found it.
 */
#include "editor/preview_panel.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph/node.h"
#include "platform/gl_entry.h"

namespace {

constexpr int32_t kTexture = static_cast<int32_t>(ParamType::Texture);
constexpr int32_t kFloat = static_cast<int32_t>(ParamType::Float);
// Caps the float rows for a node with many outputs; the plot uses just the first of them.
constexpr int kShownFloats = 8;

// Returns the index of the first output of `type`, or -1 when the node has none, so callers test
// for >= 0.
int firstOutputOf(const Node& n, int32_t type)
{
    for (int j = 0; j < n.outputCount; ++j)
        if (n.outputs[size_t(j)].type == type)
            return j;
    return -1;
}

std::string label(const NodeGraph& graph, int32_t i)
{
    const Node* n = graph.node(i);
    return std::to_string(i) + " (" + (n ? nodeKindName(n->kind) : "none") + ")";
}

// A texture's size, 0 x 0 when it has none.
ImVec2 textureSize(GLuint name)
{
    // The sizes start at 0 so that a failed query reads as a texture without a size.
    GLint saved = 0, width = 0, height = 0;
    // The size can be asked only of the bound texture, so the binding is saved here and put back
    // below; otherwise later drawing that relies on it would sample the wrong texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, GLuint(saved));
    return ImVec2(float(width), float(height));
}

}  // namespace

PreviewPanel::PreviewPanel(PreviewSource source, int32_t& selection)
    : source_(std::move(source)), selection_(selection)
{
}

void PreviewPanel::draw()
{
    if (!beginPanel("Preview", kPreviewPanelPlace))
        return;
    const NodeGraph* graph = source_.graph ? source_.graph() : nullptr;
    if (!graph) {
        ImGui::TextDisabled("No show.");
        ImGui::End();
        return;
    }
    // Any node with a picture or a value to show.
    const int32_t count = graph->nodeCount();
    // Taken before the combo, which may write selection_; the label and the highlighted row both
    // use this earlier value.
    const int32_t selected = selection_;
    const bool valid = selected >= 0 && selected < count && graph->node(selected);
    ImGui::SetNextItemWidth(180.0f);
    if (ImGui::BeginCombo("##previewnode", valid ? label(*graph, selected).c_str() : "(no node)")) {
        // Nodes with neither a texture nor a float output are left out, though one selected
        // elsewhere still shows its label above.
        for (int32_t i = 0; i < count; ++i)
            if (const Node* n = graph->node(i);
                n && (firstOutputOf(*n, kTexture) >= 0 || firstOutputOf(*n, kFloat) >= 0) &&
                ImGui::Selectable(label(*graph, i).c_str(), i == selected))
                selection_ = i;
        ImGui::EndCombo();
    }
    // `valid` was judged before the combo, so a node picked while none was selected appears from
    // the next frame.
    const Node* node = valid ? graph->node(selection_) : nullptr;
    // Must come before history_.add() below, or the new node's first value would join the old
    // node's plot.
    if (selection_ != shownNode_) {
        shownNode_ = selection_;
        history_.clear();
    }
    if (!node) {
        ImGui::TextDisabled("Select a node.");
        ImGui::End();
        return;
    }
    if (const int t = firstOutputOf(*node, kTexture); t >= 0) {
        const GLuint name = node->outputs[size_t(t)].value;
        const ImVec2 size = textureSize(name);
        // A zero size would divide by zero in the aspect below.
        if (size.x > 0 && size.y > 0) {
            ImGui::Text("output %d: texture %u, %d x %d", t, name, int(size.x), int(size.y));
            // At its own aspect, as wide as the panel allows; OpenGL's rows
            // go up, ImGui's down.
            const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name));
            ImGui::SameLine();
            ImGui::Checkbox("Solo", &solo_);
            const float width = std::max(16.0f, ImGui::GetContentRegionAvail().x);
            // The height follows from the width: a 640 x 360 texture in a panel 320 wide is drawn
            // 320 x 180.
            ImGui::Image(texture, ImVec2(width, width * size.y / size.x), ImVec2(0, 1), ImVec2(1, 0));
            if (solo_) {
                // Behind every panel, over the show's frame: the whole
                // picture, letterboxed to the texture's aspect.
                const ImVec2 screen = ImGui::GetIO().DisplaySize;
                // The smaller ratio fits both sides. A 1000 x 1000 texture on a 1920 x 1080 screen
                // gets min(1.92, 1.08), so it is shown 1080 x 1080, starting 420 from the left.
                const float scale = std::min(screen.x / size.x, screen.y / size.y);
                const ImVec2 shown(size.x * scale, size.y * scale);
                const ImVec2 at((screen.x - shown.x) * 0.5f, (screen.y - shown.y) * 0.5f);
                ImDrawList* back = ImGui::GetBackgroundDrawList();
                // Black first, over the whole screen: it hides the show's frame and forms the bars
                // beside the texture.
                back->AddRectFilled(ImVec2(0, 0), screen, IM_COL32(0, 0, 0, 255));
                back->AddImage(texture, at, ImVec2(at.x + shown.x, at.y + shown.y), ImVec2(0, 1), ImVec2(1, 0));
            }
        } else {
            ImGui::TextDisabled("output %d: texture %u, not made yet", t, name);
        }
    }
    int shown = 0;
    for (int j = 0; j < node->outputCount && shown < kShownFloats; ++j) {
        if (node->outputs[size_t(j)].type != kFloat)
            continue;
        const float v = node->outputFloat(j);
        // Just the first float is recorded. While the picture's time stands still, add()
        // overwrites the last reading instead of piling up new ones.
        if (shown == 0 && source_.pictureSeconds)
            history_.add(source_.pictureSeconds(), v);
        ImGui::Text("output %d: %.6g", j, double(v));
        ++shown;
    }
    if (shown > 0 && !history_.readings().empty()) {
        // PlotLines reads a plain array of floats, and the deque holds pairs in separate blocks,
        // so the values are copied out.
        std::vector<float> values;
        for (const auto& [at, value] : history_.readings())
            values.push_back(value);
        // FLT_MAX for both ends lets ImGui fit the scale to the values. Points are spaced evenly
        // by index, not by their show times.
        ImGui::PlotLines("##history", values.data(), int(values.size()), 0, "the first float, last 5 s", FLT_MAX,
                         FLT_MAX, ImVec2(std::max(16.0f, ImGui::GetContentRegionAvail().x), 60.0f));
    }
    ImGui::End();
}
