#include <cstdio>
#include <string>
#include <vector>

#include "app/display_modes.h"
#include "app/modes.h"
#include "platform/window.h"

// Prints the dialog's list, one label per line, in the dialog's order.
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
    for (const std::string& label : list.labels)
        std::printf("%s\n", label.c_str());
    return 0;
}
