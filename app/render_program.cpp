/*
 * Turns --render-program down with a message and exit status 2.
 */
#include <cstdio>

#include "app/modes.h"

int runRenderProgram(const Options&)
{
    std::fprintf(stderr, "vantorix: --render-program is not available in this build\n");
    return 2;
}
