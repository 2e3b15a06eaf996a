/*
 * Opens a panel's window at its first place and lists problem text one line a row. beginPanel()
 * and its caller share the duty to end the window: it does so itself when it returns false.
 */
#include "editor/panel_window.h"

#include <string_view>

bool beginPanel(const char* name, const PanelPlace& place)
{
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(place.width, place.height), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(name))
        return true;
    // ImGui wants an End for each Begin, even one that returned false.
    ImGui::End();
    return false;
}

void drawProblemLines(const std::string& problems, const ImGuiTextFilter& filter)
{
    ImGui::BeginChild("messages");
    if (problems.empty()) {
        ImGui::TextDisabled("No problems.");
    } else {
        // A line at a time, without copying: the filter takes a range.
        std::string_view rest = problems;
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            if (filter.PassFilter(line.data(), line.data() + line.size()))
                ImGui::TextUnformatted(line.data(), line.data() + line.size());
            // "a\nb" gives "a", then "b"; the last line finds no newline and empties `rest`, which
            // ends the loop. A newline at the very end adds no empty row.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    ImGui::EndChild();
}
