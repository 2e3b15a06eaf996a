/*
 * Gives each page of the selected text node a field and turns a change into an edit of that page.
 * The fields are the panel's own copies, so a refused text can stay in its field while the show
 * keeps the old one. draw() reads the show first and merely notes a change in pending_; the edit
 * is applied after the window has ended, and its refusal, if any, is stored for the next draw.
 */
#include "editor/text_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "editor/document_panel.h"
#include "graph/node.h"
#include "project/latin1_text.h"
#include "project/show_text.h"

namespace {

// The node's pages as the maker writes them (UTF-8): its row's pages, or
// its whole text as one.
std::vector<std::string> pagesOf(const NodeDesc& node)
{
    std::vector<std::string> out;
    if (const std::optional<std::vector<TextPage>> pages = nodePages(node))
        for (const TextPage& p : *pages)
            out.push_back(utf8FromLatin1(p.text));
    else
        out.push_back(utf8FromLatin1(node.text));
    return out;
}

}  // namespace

TextPanel::TextPanel(TextSource source, int32_t& selection) : source_(std::move(source)), selection_(selection)
{
}

void TextPanel::draw()
{
    const ProjectDesc* project = beginDocumentPanel("Text", kTextPanelPlace, source_.project);
    if (!project)
        return;
    chooseNode("##textnode", *project, NodeKind::Text, selection_);
    const int32_t n = selection_;
    // The selection is shared with other panels, so it may name no node or one of another kind.
    if (n < 0 || size_t(n) >= project->nodes.size() ||
        project->nodes[size_t(n)].kind != static_cast<int32_t>(NodeKind::Text)) {
        ImGui::TextDisabled("Select a TextNode.");
        ImGui::End();
        return;
    }
    documentButtons(source_.undo, source_.redo, source_.save, status_,
                    "a refused text stays in its field, and the last good one plays");
    const std::vector<std::string> pages = pagesOf(project->nodes[size_t(n)]);
    // Refilled for another node or another number of pages, which also keeps fields_ and refusals_
    // as long as `pages` for the loop below.
    if (n != shownNode_ || fields_.size() != pages.size()) {
        shownNode_ = n;
        fields_ = pages;
        refusals_.assign(pages.size(), std::string());
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        ImGui::PushID(int(p));
        ImGui::SetNextItemWidth(-1.0f);
        const bool changed = ImGui::InputText("##page", &fields_[p]);
        // A new number each time a field is entered; the edits made until another is entered carry
        // the same one and so belong together.
        if (ImGui::IsItemActivated())
            ++typing_;
        // The field's text is copied into the edit, as the field may change again. An idle field
        // without a refusal takes the show's text instead; one with a refusal keeps what was
        // typed.
        if (changed)
            pending_ = ShowEdit{SetPageText{n, int32_t(p), fields_[p]}, typing_};
        else if (!ImGui::IsItemActive() && refusals_[p].empty())
            fields_[p] = pages[p];  // an undo, a reload: the show's text
        if (!refusals_[p].empty())
            ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s", refusals_[p].c_str());
        ImGui::PopID();
    }
    ImGui::End();
    // Only now: the edit replaces the show read above.
    if (pending_) {
        // Moved out and reset before it is applied, so the same edit is not sent again at the next
        // draw.
        const ShowEdit e = std::move(*pending_);
        pending_.reset();
        const size_t page = size_t(std::get<SetPageText>(e.change).page);
        std::string why;
        // With no apply callback, or a refusal that gives no reason, the field still gets a line
        // under it, and that line is what keeps its text from being overwritten.
        if (source_.apply && source_.apply(e, &why))
            refusals_[page].clear();
        else
            refusals_[page] = why.empty() ? "the text was not taken" : why;
    }
}
