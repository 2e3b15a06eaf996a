// The rules that turn display 0's raw mode list into the entries of the
// display-mode dialog, and the screen size that a chosen entry fixes. Pure:
// no SDL, no GTK; platform/window supplies the raw list, platform/mode_dialog
// shows the labels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render/screen.h"  // computeLetterboxHeight

struct DisplayModeEntry {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct DisplayModeList {
    std::vector<DisplayModeEntry> entries;  // in the order found; entry i is item i of the list
    std::vector<std::string> labels;        // "1920 x 1080"
    int preselected = -1;                   // first 1920-wide entry, or -1
};

// At most this many entries are kept.
inline constexpr size_t kMaxDisplayModes = 4096;

// Keeps the 32-bit modes (4 bytes per pixel) and appends one whenever its size
// differs from the last entry kept, so only neighbours of equal size merge;
// modes of other depths are skipped without breaking a run.
DisplayModeList buildDisplayModeList(const std::vector<RawDisplayMode>& modes);

std::string displayModeLabel(uint32_t width, uint32_t height);

// The same mode as --mode takes it: "1920x1080" (what --list-modes prints).
std::string displayModeArgument(uint32_t width, uint32_t height);

// Why the show cannot run at --mode width x height on this display, or ""
// when it can: fullscreen needs a mode the display offers (an entry of
// `list`; the refusal names the first few, as --mode takes them), a window
// must fit on the desktop's screen.
std::string modeRefusal(const DisplayModeList& list, const RawDisplayMode& desktop, uint32_t width, uint32_t height,
                        bool windowed);

// The size the show runs at, fixed once by the dialog or --mode.
struct ScreenSize {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t letterboxHeight = 0;
};

ScreenSize screenSizeFor(int32_t width, int32_t height);
