#include <cstdio>
#include <string>
#include <vector>

#include "app/display_modes.h"
#include "app/modes.h"
#include "platform/window.h"

// Prints the dialog's list in the dialog's order, one mode per line as
// --mode takes it ("1920x1080"), so that any line can be given back.
int runListModes(const Options&)
{
    std::vector<RawDisplayMode> raw;
    std::string error;
    std::string driver;
    if (!listDisplayModes(&raw, &error, &driver)) {
        std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
        return 1;
    }
    DisplayModeList list = buildDisplayModeList(raw);
    if (list.entries.empty()) {
        std::fprintf(stderr, "VIDEO: display 0 offers no 32-bit mode (video driver: %s)\n", driver.c_str());
        return 1;
    }
    for (const DisplayModeEntry& e : list.entries)
        std::printf("%s\n", displayModeArgument(e.width, e.height).c_str());
    return 0;
}
