/*
 * Refuses inspection with a message and exit status 2.
 */
#include <cstdio>

#include "app/modes.h"

int runInspect(const Options&)
{
    std::fprintf(stderr, "vantorix: --inspect is not available in this build\n");
    return 2;
}
