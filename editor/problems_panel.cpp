/*
 * Draws the filter, the choice for a changed file, the editor's last line and the problem list,
 * and leaves a button's answer in the shared status.
 */
#include "editor/problems_panel.h"

void ProblemsPanel::draw(LiveContext& context, EditorActions&)
{
    if (!beginPanel("Problems", kProblemsPanelPlace))
        return;
    // The filter first: its place does not move with the lines below.
    filter_.Draw("Filter", -1.0f);
    if (status_.changedOnDisk) {
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.3f, 1.0f), "The show file changed on disk.");
        if (ImGui::Button("Reload"))
            status_.answer = EditorStatus::Answer::Reload;
        ImGui::SameLine();
        if (ImGui::Button("Keep mine"))
            status_.answer = EditorStatus::Answer::KeepMine;
    }
    if (!status_.line.empty())
        ImGui::TextWrapped("%s", status_.line.c_str());
    ImGui::Separator();
    // Last, because its child region takes the height left in the window.
    drawProblemLines(context.reloadProblems, filter_);
    ImGui::End();
}
