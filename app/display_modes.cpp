#include "app/display_modes.h"

DisplayModeList buildDisplayModeList(const std::vector<RawDisplayMode>& modes)
{
    DisplayModeList list;
    for (const RawDisplayMode& m : modes) {
        if (list.entries.size() >= kMaxDisplayModes)
            break;
        if (m.bytesPerPixel != 4)
            continue;
        if (!list.entries.empty() && list.entries.back().width == m.width &&
            list.entries.back().height == m.height)
            continue;
        list.entries.push_back({m.width, m.height});
        list.labels.push_back(displayModeLabel(m.width, m.height));
    }
    for (size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i].width == 1920) {
            list.preselected = static_cast<int>(i);
            break;
        }
    }
    return list;
}

std::string displayModeLabel(uint32_t width, uint32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

ScreenSize screenSizeFor(int32_t width, int32_t height)
{
    return {width, height, computeLetterboxHeight(width)};
}
