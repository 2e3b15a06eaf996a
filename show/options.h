// What one run of the program is asked to do, as the command line parsed
// it: the mode, every option's value, and the bounds those values keep. The
// live show and the offline modes read the fields they use; nothing here
// parses or checks.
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
    bool edit = false;                 // --edit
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
