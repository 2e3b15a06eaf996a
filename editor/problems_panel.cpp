#include "editor/problems_panel.h"

#include <string_view>

void ProblemsPanel::draw(const std::string& problems)
{
    if (!beginPanel("Problems", kProblemsPanelPlace))
        return;
    filter_.Draw("Filter", -1.0f);
    ImGui::Separator();
    ImGui::BeginChild("messages");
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
