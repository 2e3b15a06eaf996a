/*
 * Filters a raw mode list into parallel lists of sizes and labels, then judges requested sizes
 * against it. A fullscreen request is searched for in that finished list, while a window is
 * measured only against the desktop mode. No state is kept between calls, so the caller carries
 * the list from one step to the next.
 */
#include "app/display_modes.h"

DisplayModeList buildDisplayModeList(const std::vector<RawDisplayMode>& modes)
{
    DisplayModeList list;
    for (const RawDisplayMode& m : modes) {
        if (list.entries.size() >= kMaxDisplayModes)
            break;
        if (m.bytesPerPixel != 4)
            continue;
        // Only the last kept entry is compared: 1920x1080, 1280x720, 1920x1080 stays three
        // entries, while two 1920x1080 in a row become one.
        if (!list.entries.empty() && list.entries.back().width == m.width &&
            list.entries.back().height == m.height)
            continue;
        // Both vectors grow together, so one index serves a size and its label.
        list.entries.push_back({m.width, m.height});
        list.labels.push_back(displayModeLabel(m.width, m.height));
    }
    for (size_t i = 0; i < list.entries.size(); ++i) {
        // Height plays no part: with 1920x1200 listed before 1920x1080, the former is preselected.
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

std::string displayModeArgument(uint32_t width, uint32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

ScreenSize screenSizeFor(int32_t width, int32_t height)
{
    return {width, height, computeLetterboxHeight(width)};
}

std::string modeRefusal(const DisplayModeList& list, const RawDisplayMode& desktop, uint32_t width, uint32_t height,
                        bool windowed)
{
    const std::string asked = displayModeArgument(width, height);
    if (windowed) {
        // A window exactly as large as the desktop still fits.
        if (width <= desktop.width && height <= desktop.height)
            return {};
        return "a " + asked + " window does not fit on the " + std::to_string(desktop.width) + "x" +
               std::to_string(desktop.height) + " screen; choose a smaller --mode";
    }
    for (const DisplayModeEntry& e : list.entries)
        if (e.width == width && e.height == height)
            return {};
    // The list can be long: a few sizes and where to see them all.
    constexpr size_t kShown = 8;
    std::string offered;
    for (size_t i = 0; i < list.entries.size() && i < kShown; ++i)
        offered += (i ? ", " : "") + displayModeArgument(list.entries[i].width, list.entries[i].height);
    // Nine entries give eight sizes followed by the ellipsis; exactly eight are listed without it.
    if (list.entries.size() > kShown)
        offered += ", ...";
    if (offered.empty())
        offered = "none";
    return "display 0 does not offer " + asked + " (it offers " + offered +
           "; see --list-modes); choose one of those, or add --windowed";
}
