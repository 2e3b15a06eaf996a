// The offline modes of the command line: each renders or reports without a
// display and returns the process's exit status; main() dispatches to them.
#pragma once
#include "show/options.h"

int runInspect(const Options& options);        // --inspect SECONDS
int runCapture(const Options& options);        // --capture DIR|-
int runRecord(const Options& options);         // --record FILE
int runRenderProgram(const Options& options);  // --render-program N
int runBenchmark(const Options& options);      // --benchmark
int runMeasureClock(const Options& options);   // --measure-clock [SECONDS]
int runExportProject(const Options& options);  // --export-project FILE

// Whether this build can record video (--record needs FFmpeg's libraries).
bool recordingAvailable();
