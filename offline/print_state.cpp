// --inspect SECONDS: the graph's state at one music position, no display.
#include <iostream>

#include "offline/modes.h"
#include "project/graph_printout.h"

int runInspect(const Options& options)
{
    return inspectShow(options.inspectSeconds.value_or(0.0), std::cout, std::cerr);
}
