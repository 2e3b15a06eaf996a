// The --inspect report: the graph at one show time, as a maker reads it.
// Each node's state line (project/graph_printout.h: index, kind, outputs) is
// followed by indented lines: its name, from the show's readable source
// when it has one (a compiled blob keeps none); its inputs, labelled with
// the names its kind gives them, each with its value and, for a link, the
// node and output it comes from; for a TextNode the page (or pages) in view
// in its target. The sync tracks' rows and values close it, as before.
// Built on project/graph_printout.h's inspectShow, whose lines stay as they
// are: only the animation operators run; no display, no OpenGL.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The names a kind gives its first `inputCount` inputs ("x", "size",
// "framebuffer"; "parameter 2" for a program's third parameter, "value 3"
// for a group's fourth value, "input 10" for an input the kind does not
// read, counted from 0 as the show file counts): one per input.
std::vector<std::string> inputLabels(int32_t kind, int32_t inputCount);

// Runs the mode for the chosen show (project/show_project.h); the process
// exit status: 0, or 1 with one tagged line on `err` when the time or the
// project data is unusable.
int inspectPrintout(double seconds, std::ostream& out, std::ostream& err);
