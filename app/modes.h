// What vantorix can do, one function per mode of the command line. Each
// returns the process's exit status; main() dispatches on Options::mode.
#pragma once
#include "app/command_line.h"

int runShow(const Options& options);           // the dialog or --mode, then the show
int runListModes(const Options& options);      // --list-modes
int runInspect(const Options& options);        // --inspect SECONDS
int runCapture(const Options& options);        // --capture DIR|-
int runRenderProgram(const Options& options);  // --render-program N
int runBenchmark(const Options& options);      // --benchmark
