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
//   --frames N            (integer > 0)   --duration SECONDS (> 0); not both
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "project/render_scale.h"

enum class RunMode { Show, ListModes, Help, Version, Capture, Record, Inspect, RenderProgram, Benchmark, MeasureClock,
                     ExportProject, Pack };

struct Size2 {
    int width = 0;
    int height = 0;
};

struct Options {
    RunMode mode = RunMode::Show;
    std::optional<Size2> displayMode;  // --mode
    bool windowed = false;
    std::string captureDir;            // --capture; "-" means standard output
    std::string recordFile;            // --record
    std::optional<int> quality;        // --quality
    std::optional<double> fps;
    std::optional<double> startSeconds;
    std::optional<long> frames;
    std::optional<double> durationSeconds;
    std::optional<int> captureNode;    // --node, with --capture
    std::optional<double> inspectSeconds;
    std::optional<int> renderProgram;
    std::optional<Size2> size;         // --size
    std::string outFile;               // --out
    std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE
    std::string jsonFile;              // --json
    std::optional<double> avOffsetMs;
    bool silent = false;
    bool verbose = false;              // --verbose
    double measureClockSeconds = 5.0;  // --measure-clock
    bool vsync = true;                 // --vsync
    RenderScale scale;                 // --scale
    bool overwrite = false;            // --overwrite, with --capture DIR or --record FILE
    std::string projectFile;           // --project
    std::string exportFile;            // --export-project
    bool watch = false;                // --watch
    std::string shaderDir;             // --shader-dir
    std::optional<std::string> syncAddress;  // --sync: HOST:PORT, "" for the default
    std::string packFile;              // --pack
    std::string musicDir;              // --music, with --pack
};

inline constexpr double kMaxAvOffsetMs = 10000.0;

// The latest show time: the music clock counts 2^32 - 1 frames at 44100 a
// second, 97391.5 s; whole seconds below that.
inline constexpr double kMaxShowSeconds = 97391.0;
// The end of that count: an offline run's sound ends no later.
inline constexpr double kClockEndSeconds = 4294967295.0 / 44100.0;

// Frames per second of --capture and --record without --fps.
inline constexpr double kDefaultFps = 60.0;

inline constexpr int kBuiltInProgramCount = 42;
// --render-program draws the fullscreen programs only: 0 to 7 need compute,
// tessellation, points or mesh data.
inline constexpr int kFirstDrawableProgram = 8;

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
