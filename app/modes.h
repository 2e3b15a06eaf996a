// The live modes of the command line, which need a display: each returns
// the process's exit status; main() dispatches on Options::mode.
#pragma once
#include "app/command_line.h"

int runShow(const Options& options);           // the dialog or --mode, then the show
int runListModes(const Options& options);      // --list-modes
