// ?bench=N: the show's frame time in this browser, as the native
// --benchmark measures it; with &profile also the time of each drawing node
// and of the same passes drawn by a bare loop (offline/bare_passes.h).
#pragma once
#include "web/page_options.h"

// Returns the page's exit status (0, or 1 when the show cannot start).
int runPageBenchmark(const PageOptions& options);
