// --pack OUT: writes a packed program (app/packed_program.h), a copy of
// this one that plays the show chosen by --project and its music by itself.
#pragma once
#include "app/command_line.h"

int runPack(const Options& options);
