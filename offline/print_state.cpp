// --inspect SECONDS: the graph's state at one music position, no display.
#include <iostream>
#include <sstream>

#include "offline/interruption.h"
#include "offline/modes.h"
#include "platform/interrupt.h"
#include "offline/inspect_printout.h"

int runInspect(const Options& options)
{
    // Printed only once whole: an interrupted run prints no half state.
    std::ostringstream state;
    const int status = inspectPrintout(options.inspectSeconds.value_or(0.0), state, std::cerr);
    if (interruptSignal())
        return reportInterruption("INSPECT");
    std::cout << state.str();
    return status;
}
