// The command line of vantorix, parsed into Options without acting on it.
// Every option of the program is known here, so the modes (show, capture,
// inspect, render-program, benchmark) only read the fields they use.
//
// One table in command_line.cpp holds each option: how its value is read,
// the modes it goes with, the rule it makes with the others, and what a user
// reads about it. --help, the man page's OPTIONS (tools/option_docs.cpp, at
// build time) and the option list of docs/command-line.md are written from
// it, so the three name the same options.
//
// Values follow as the next argument or after '=' (--fps=30); the value of
// --measure-clock and of --sync may be left out. At most one option that
// selects a mode (--capture, --record, --inspect, --render-program,
// --benchmark, --measure-clock, --export-project, --pack, --list-modes,
// --help, --version) may be given, and an option that does nothing in the
// mode given is refused ("--json goes with --benchmark or --measure-clock");
// --help and --version take anything. A failure gives one line without the
// program name.
#pragma once
#include <string>
#include <vector>

#include "show/options.h"

struct ParsedCommandLine {
    bool ok = false;
    Options options;
    std::string error;  // when !ok, e.g. "--fps needs a number above 0, got 'abc'"
};

// What this build of the program has beyond the options every build has.
struct BuildFeatures {
    bool record = true;    // --record, --quality: FFmpeg's libraries are linked
    bool watch = true;     // --watch, --shader-dir's following: the platform watches files
    bool xdgMusic = true;  // music in $XDG_DATA_HOME/vantorix/music: the system keeps XDG folders
    bool editor = true;    // --edit: the show's editor is built in
    bool release = false;  // the release player: a lacking option's line says so
};

// args excludes the program name. An option `features` lacks is refused
// first, with a line that says this build has not got it.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, const BuildFeatures& features = {});

// The options of the modes that run without a display in this build, as a
// sentence's list: "--capture, --record, ... and --pack".
std::string modesWithoutDisplay(const BuildFeatures& features);

// The text of --help, naming only what `features` says the build has;
// `packedShow` names the show a packed program plays in place of the
// invitation.
std::string usageText(const BuildFeatures& features, const std::string& packedShow = "");

// The options as the man page lists them, in roff: the rule on the modes,
// then a .SS per group of --help and a .TP per option, naming only what
// `features` says the build has.
std::string roffOptionList(const BuildFeatures& features);

// The same list in Markdown for docs/command-line.md, for every build: an
// option some builds lack says which.
std::string markdownOptionList();

// The lines that enclose the written list in the man page's source and in
// docs/command-line.md; what lies between them is replaced.
struct GeneratedPart {
    const char* begin;
    const char* end;
};
inline constexpr GeneratedPart kManPageOptionsPart = {
    ".\\\" The options: written here by the build (tools/option_docs.cpp).", ".\\\" The end of the options."};
inline constexpr GeneratedPart kMarkdownOptionsPart = {
    "<!-- The options: written by tools/option_docs.cpp from the player's option table;"
    " cmake --build build --target command_line_page writes them again. -->",
    "<!-- The end of the options. -->"};
