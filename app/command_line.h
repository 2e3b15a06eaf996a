// The command line of vantorix, parsed into Options without acting on it.
// Every option of the program is known here, so the modes (show, capture,
// inspect, render-program, benchmark) only read the fields they use.
//
//   --mode WxH            skip the dialog (sizes 1..16384)
//   --windowed            a window of the chosen size, no mode change
//   --list-modes | --help | --version
//   --capture DIR|-       offline frames as PNGs (- : to standard output);
//                         needs --mode and one of --frames / --duration
//   --overwrite           with --capture DIR or --record FILE: replace an earlier
//                         capture's files, or the video FILE
//   --record FILE         the same frames and the music encoded into one
//                         .mp4, .mkv or .webm file; same needs as --capture
//   --quality Q           --record's constant quality, 0..100 (higher is better)
//   --fps N               frames per second of the fixed clock (> 0)
//   --start SECONDS       (0..kMaxShowSeconds, as every show time)
//   --frames N            (1..2^31-1)   --duration SECONDS (> 0); not both
//   --node N              with --capture DIR: node N's texture at its own size
//                         instead (--mode only with --scale screen)
//   --inspect SECONDS     (0..kMaxShowSeconds)
//   --render-program N    one built-in program (0..41); needs --out
//   --size WxH   --out FILE   --set NAME=VALUE (repeatable, in order)
//   --benchmark  --json FILE
//   --av-offset MS        (whole milliseconds, -10000..10000)
//   --silent
//   --verbose             say more about start-up (font, music files)
//   --measure-clock [SECONDS]  sample the show's clock (default 5 s, > 0)
//   --vsync on|off        wait for the display's refresh (default on)
//   --scale F|screen      render-target size: F x 1920x810 (0.25..2), or the
//                         screen's letterbox
//   --project FILE        another show (.vxshow or a blob) for the show, capture,
//                         record, inspect and benchmark modes
//   --export-project FILE|- the show's project as .vxshow text
//   --shader-dir DIR      shader sources in place of the built-in ones, for
//                         every mode that draws and --render-program
//   --watch               with the live show: reload --project FILE and the
//                         shaders of --shader-dir DIR when they change
//   --sync [HOST:PORT]    with the live show: follow a sync editor there
//                         (default 127.0.0.1:1338)
//   --pack OUT            a copy of this program that plays --project FILE's
//                         show and its music by itself; --music DIR
//
// Values follow as the next argument or after '=' (--fps=30); the value of
// --measure-clock may be left out. At most one of --capture, --record, --inspect,
// --render-program, --benchmark, --measure-clock, --export-project, --pack,
// --list-modes, --help, --version may be given, and an option that does
// nothing in the mode given is refused ("--json goes with --benchmark or
// --measure-clock"); --help and --version take anything. A failure gives one
// line without the program name.
#pragma once
#include <string>
#include <vector>

#include "show/options.h"

struct ParsedCommandLine {
    bool ok = false;
    Options options;
    std::string error;  // when !ok, e.g. "--fps needs a number above 0, got 'abc'"
};

// args excludes the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// What this build of the program has beyond the options every build has.
struct BuildFeatures {
    bool record = true;  // --record, --quality: FFmpeg's libraries are linked
    bool watch = true;   // --watch, --shader-dir's following: the platform watches files
};

// The text of --help, naming only what `features` says the build has;
// `packedShow` names the show a packed program plays in place of the
// invitation.
std::string usageText(const BuildFeatures& features, const std::string& packedShow = "");
