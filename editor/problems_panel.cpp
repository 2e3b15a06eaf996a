#include "editor/problems_panel.h"

#include <string_view>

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
    ImGui::BeginChild("messages");
    const std::string& problems = context.reloadProblems;
    if (problems.empty()) {
        ImGui::TextDisabled("No problems.");
    } else {
        // A line at a time, without copying: the filter takes a range.
        std::string_view rest = problems;
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            if (filter_.PassFilter(line.data(), line.data() + line.size()))
                ImGui::TextUnformatted(line.data(), line.data() + line.size());
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    ImGui::EndChild();
    ImGui::End();
}
