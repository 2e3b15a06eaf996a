#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

bool parseDouble(const std::string& s, double* out)
{
    if (s.empty())
        return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool parseLong(const std::string& s, long* out)
{
    if (s.empty())
        return false;
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    *out = v;
    return true;
}

bool parseSize(const std::string& s, Size2* out)
{
    size_t x = s.find('x');
    if (x == std::string::npos)
        return false;
    long w = 0, h = 0;
    // Digits only on both sides: no signs, no spaces.
    std::string ws = s.substr(0, x), hs = s.substr(x + 1);
    for (const std::string* part : {&ws, &hs})
        for (char c : *part)
            if (c < '0' || c > '9')
                return false;
    if (!parseLong(ws, &w) || !parseLong(hs, &h))
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

std::string quoted(const std::string& v)
{
    return "'" + v + "'";
}

using Handler = std::function<std::string(const std::string& value, Options& o)>;

struct OptionRule {
    bool takesValue;
    Handler handle;  // returns an error text, or "" when the value is good
    bool selectsMode = false;
    bool repeatable = false;
    bool valueOptional = false;  // the value may be left out (no '-' next)
};

Handler number(std::optional<double> Options::*field, const char* rule, bool (*accept)(double))
{
    return [=](const std::string& v, Options& o) -> std::string {
        double d = 0;
        if (!parseDouble(v, &d) || !accept(d))
            return std::string("needs ") + rule + ", got " + quoted(v);
        o.*field = d;
        return {};
    };
}

Handler size(std::optional<Size2> Options::*field)
{
    return [=](const std::string& v, Options& o) -> std::string {
        Size2 s;
        if (!parseSize(v, &s))
            return "needs WIDTHxHEIGHT such as 1920x1080, got " + quoted(v);
        o.*field = s;
        return {};
    };
}

Handler text(std::string Options::*field, const char* what)
{
    return [=](const std::string& v, Options& o) -> std::string {
        if (v.empty())
            return std::string("needs ") + what;
        o.*field = v;
        return {};
    };
}

Handler modeSwitch(RunMode mode)
{
    return [=](const std::string&, Options& o) -> std::string {
        o.mode = mode;
        return {};
    };
}

const std::map<std::string, OptionRule>& optionTable()
{
    static const std::map<std::string, OptionRule> table = {
        {"--mode", {true, size(&Options::displayMode)}},
        {"--windowed", {false, [](const std::string&, Options& o) { o.windowed = true; return std::string(); }}},
        {"--list-modes", {false, modeSwitch(RunMode::ListModes), true}},
        {"--help", {false, modeSwitch(RunMode::Help), true}},
        {"--version", {false, modeSwitch(RunMode::Version), true}},
        {"--capture", {true, [](const std::string& v, Options& o) -> std::string {
             if (v.empty())
                 return "needs a directory or -";
             o.mode = RunMode::Capture;
             o.captureDir = v;
             return {};
         }, true}},
        {"--record", {true, [](const std::string& v, Options& o) -> std::string {
             if (v.empty())
                 return "needs a file name";
             o.mode = RunMode::Record;
             o.recordFile = v;
             return {};
         }, true}},
        {"--quality", {true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             if (!parseLong(v, &n) || n < 0 || n > 100)
                 return "needs a whole number from 0 to 100, got " + quoted(v);
             o.quality = static_cast<int>(n);
             return {};
         }}},
        {"--fps", {true, number(&Options::fps, "a number above 0", [](double d) { return d > 0; })}},
        {"--start", {true, number(&Options::startSeconds, "seconds of 0 or more", [](double d) { return d >= 0; })}},
        {"--frames", {true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             if (!parseLong(v, &n) || n < 1)
                 return "needs a whole number above 0, got " + quoted(v);
             o.frames = n;
             return {};
         }}},
        {"--duration", {true, number(&Options::durationSeconds, "seconds above 0", [](double d) { return d > 0; })}},
        {"--node", {true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             if (!parseLong(v, &n) || n < 0 || n > 32767)
                 return "needs a node number from 0 to 32767, got " + quoted(v);
             o.captureNode = static_cast<int>(n);
             return {};
         }}},
        {"--inspect", {true, [](const std::string& v, Options& o) -> std::string {
             double d = 0;
             if (!parseDouble(v, &d) || d < 0)
                 return "needs seconds of 0 or more, got " + quoted(v);
             o.mode = RunMode::Inspect;
             o.inspectSeconds = d;
             return {};
         }, true}},
        {"--render-program", {true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             if (!parseLong(v, &n) || n < 0 || n >= kBuiltInProgramCount)
                 return "needs a program number from 0 to " + std::to_string(kBuiltInProgramCount - 1) +
                        ", got " + quoted(v);
             o.mode = RunMode::RenderProgram;
             o.renderProgram = static_cast<int>(n);
             return {};
         }, true}},
        {"--size", {true, size(&Options::size)}},
        {"--out", {true, text(&Options::outFile, "a file name")}},
        {"--set", {true, [](const std::string& v, Options& o) -> std::string {
             size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                 return "needs NAME=VALUE, got " + quoted(v);
             o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return {};
         }, false, true}},
        {"--benchmark", {false, modeSwitch(RunMode::Benchmark), true}},
        {"--json", {true, text(&Options::jsonFile, "a file name")}},
        {"--av-offset", {true, number(&Options::avOffsetMs, "milliseconds from -10000 to 10000",
                                      [](double d) { return d >= -kMaxAvOffsetMs && d <= kMaxAvOffsetMs; })}},
        {"--silent", {false, [](const std::string&, Options& o) { o.silent = true; return std::string(); }}},
        {"--verbose", {false, [](const std::string&, Options& o) { o.verbose = true; return std::string(); }}},
        {"--measure-clock", {true, [](const std::string& v, Options& o) -> std::string {
             double d = 5.0;
             if (!v.empty() && (!parseDouble(v, &d) || d <= 0 || d > 3600))
                 return "needs seconds above 0 (at most 3600), got " + quoted(v);
             o.mode = RunMode::MeasureClock;
             o.measureClockSeconds = d;
             return {};
         }, true, false, true}},
        {"--vsync", {true, [](const std::string& v, Options& o) -> std::string {
             if (v != "on" && v != "off")
                 return "needs on or off, got " + quoted(v);
             o.vsync = v == "on";
             return {};
         }}},
        {"--scale", {true, [](const std::string& v, Options& o) -> std::string {
             double d = 0;
             if (v == "screen") {
                 o.scale = RenderScale{true, 1.0};
                 return {};
             }
             if (!parseDouble(v, &d) || d < kMinRenderScale || d > kMaxRenderScale)
                 return "needs a factor from 0.25 to 2 or 'screen', got " + quoted(v);
             o.scale = RenderScale{false, d};
             return {};
         }}},
        {"--project", {true, text(&Options::projectFile, "a .vxshow file or a project blob")}},
        {"--export-project", {true, [](const std::string& v, Options& o) -> std::string {
             if (v.empty())
                 return "needs a file name";
             o.mode = RunMode::ExportProject;
             o.exportFile = v;
             return {};
         }, true}},
        {"--watch", {false, [](const std::string&, Options& o) { o.watch = true; return std::string(); }}},
        {"--shader-dir", {true, text(&Options::shaderDir, "a directory")}},
    };
    return table;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine r;
    Options& o = r.options;
    std::string modeOption;  // the option that chose a mode other than the show
    std::set<std::string> seen;
    auto fail = [&](std::string message) {
        r.ok = false;
        r.error = std::move(message);
        return r;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg, value;
        bool inlineValue = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto it = optionTable().find(name);
        if (it == optionTable().end()) {
            if (arg.rfind("-", 0) == 0 && arg.size() > 1)
                return fail("unknown option " + quoted(name) + " (see --help)");
            return fail("unexpected argument " + quoted(arg) + " (see --help)");
        }
        const OptionRule& rule = it->second;
        if (rule.valueOptional && !inlineValue) {
            if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0)
                value = args[++i];
        } else if (rule.takesValue && !inlineValue) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            value = args[++i];
        } else if (!rule.takesValue && inlineValue) {
            return fail(name + " takes no value");
        }
        if (!rule.repeatable && !seen.insert(name).second)
            return fail(name + " is given twice");
        if (rule.selectsMode) {
            if (!modeOption.empty())
                return fail(modeOption + " and " + name + " cannot be combined");
            modeOption = name;
        }
        if (std::string e = rule.handle(value, o); !e.empty())
            return fail(name + " " + e);
    }

    if (o.frames && o.durationSeconds)
        return fail("--frames and --duration cannot be combined");
    if (o.captureNode && o.mode != RunMode::Capture)
        return fail("--node goes with --capture DIR");
    // --project: the modes that load a show.
    if (!o.projectFile.empty() && o.mode != RunMode::Show && o.mode != RunMode::Capture &&
        o.mode != RunMode::Record && o.mode != RunMode::Inspect && o.mode != RunMode::Benchmark &&
        o.mode != RunMode::ExportProject)
        return fail("--project goes with the show, --capture, --record, --inspect, --benchmark or --export-project");
    if (o.watch && o.mode != RunMode::Show)
        return fail("--watch goes with the live show");
    if (!o.shaderDir.empty() && !o.watch)
        return fail("--shader-dir goes with --watch");
    if (o.watch && o.projectFile.empty() && o.shaderDir.empty())
        return fail("--watch needs --project FILE or --shader-dir DIR to watch");
    if (o.mode == RunMode::Capture || o.mode == RunMode::Record) {
        const std::string option = o.mode == RunMode::Capture ? "--capture" : "--record";
        if (!o.displayMode && !o.captureNode)
            return fail(option + " needs --mode WIDTHxHEIGHT");
        if (!o.frames && !o.durationSeconds)
            return fail(option + " needs --frames N or --duration SECONDS");
    }
    r.ok = true;
    return r;
}

std::string usageText()
{
    return "usage: vantorix [options]\n"
           "Plays the Vantorix invitation. Music: intro.ogg and loop.ogg from the working directory,\n"
           "else $XDG_DATA_HOME/vantorix/music, else the installed share/vantorix/music, else\n"
           "music/ beside the program.\n"
           "\n"
           "  (no option)              choose a display mode in a dialog, then play fullscreen\n"
           "  --mode WxH               play at this mode, no dialog (e.g. --mode 1920x1080)\n"
           "  --windowed               a window of the chosen size instead of a mode change\n"
           "  --silent                 play without sound: the music's clock runs in real time\n"
           "                           on a silent device of the player's own\n"
           "  --av-offset MS           show the picture MS milliseconds later than the sound\n"
           "                           (-10000 to 10000; negative: earlier)\n"
           "  --vsync on|off           wait for the display's refresh (default on; off to measure)\n"
           "  --list-modes             print the dialog's list of display modes and exit\n"
           "  --capture DIR|-          render frames offline on a fixed clock into PNGs\n"
           "                           (- writes them to standard output); needs --mode and\n"
           "                           --frames N or --duration SECONDS;\n"
           "                           --fps N (frames per second), --start SECONDS\n"
           "  --node N                 with --capture DIR: node N's first texture output at its\n"
           "                           own size instead of the screen (--mode optional)\n"
           "  --record FILE            the frames of --capture and the music encoded into one\n"
           "                           file: .mp4 (H.264, AAC), .mkv (H.264, FLAC) or .webm\n"
           "                           (VP9, Opus); same options as --capture, and\n"
           "                           --quality Q (0..100, higher is better; default 65)\n"
           "  --inspect SECONDS        print the graph's state at that show time\n"
           "  --render-program N       draw fullscreen program N (8..41) once into a PNG;\n"
           "                           --size WxH, --out FILE, --set NAME=VALUE (repeatable);\n"
           "                           sampler inputs see a built-in test image\n"
           "  --benchmark              time frames and passes and print a table; --json FILE\n"
           "  --measure-clock [SECONDS] sample the show's clock for SECONDS (default 5) and print\n"
           "                           its jitter and drift; --json FILE; needs no display\n"
           "  --verbose                say more at start-up (the font face, the music files)\n"
           "  --scale F|screen         render the show at F x 1920x810 (0.25 to 2, default 1), or at\n"
           "                           the screen's own width ('screen'); for the show, --capture and\n"
           "                           --benchmark. Without a GPU use --scale 0.5 or lower\n"
           "  --project FILE           play another show: a .vxshow file (see --export-project) or a\n"
           "                           project blob; for the show, --capture, --record, --inspect\n"
           "                           and --benchmark\n"
           "  --export-project FILE    write the show's project (the invitation, or --project's) as\n"
           "                           readable .vxshow text and exit\n"
           "  --watch                  with the show: reload --project FILE and the shaders in\n"
           "                           --shader-dir DIR when they change on disk, at the same time\n"
           "  --shader-dir DIR         with --watch: shader sources named as in shaders/ that take\n"
           "                           the place of the built-in ones\n"
           "  --help                   this text\n"
           "  --version                the version\n"
           "\n"
           "Keys in the show: Space pause/resume, Left/Right seek -5/+5 s, Down/Up -30/+30 s,\n"
           "Home back to the start, Tab time line on/off, Escape end.\n"
           "--start SECONDS also starts the show (picture and music) at that time.\n";
}
