#include <cstdio>

#include "app/modes.h"

int runCapture(const Options&)
{
    std::fprintf(stderr, "vantorix: --capture is not available in this build\n");
    return 2;
}
