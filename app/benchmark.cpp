/*
 * Refuses the benchmark mode: prints a message and returns 2.
 */
#include <cstdio>

#include "app/modes.h"

int runBenchmark(const Options&)
{
    std::fprintf(stderr, "vantorix: --benchmark is not available in this build\n");
    return 2;
}
