/*
 * Turns the argument list into Options and composes the help text. A table maps each option name
 * to a rule: whether it takes a value, the handler that parses and stores it, the modes it works
 * in and an optional check against the other options. The parser first walks the arguments and
 * runs the handlers, then goes over the given options twice more, once for the mode and once for
 * the checks. Those two passes must wait, because the mode or a related option may come last.
 * Errors travel as text, with an empty string for success, and nothing here prints or exits.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "app/editor_sync.h"
#include "show/fixed_clock.h"
#include "show/video_container.h"

namespace {

// Succeeds when from_chars uses up the whole string, whatever the locale: "1.5" and "-2e3" pass,
// while "1.5s", " 1" and "+1" fail. from_chars also reads "inf" and "nan", hence the isfinite
// test; without it they could slip through range checks, as comparisons with NaN are false. On
// failure *out keeps its old value.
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

// Reads a decimal whole number that fills the string: "12" passes, "12.0" and "+12" do not, and a
// number too large for long is refused through ec. A minus sign is accepted, so callers must check
// their own range. On failure *out keeps its old value.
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

// Splits at the first 'x', so in "1920x1080x2" the height part is "1080x2" and fails on its second
// 'x'. The letter must be lower case.
bool parseSize(const std::string& s, Size2* out)
{
    size_t x = s.find('x');
    if (x == std::string::npos)
        return false;
    long w = 0, h = 0;
    // Digits only on both sides: no signs, no spaces.
    std::string ws = s.substr(0, x), hs = s.substr(x + 1);
    // An empty part, as in "x1080", passes this loop because there is no character to refuse;
    // parseLong turns it down afterwards.
    for (const std::string* part : {&ws, &hs})
        for (char c : *part)
            if (c < '0' || c > '9')
                return false;
    if (!parseLong(ws, &w) || !parseLong(hs, &h))
        return false;
    // The bounds are inclusive, and they guarantee that the narrowing to int below loses nothing.
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// A number as a person writes it (60, 29.97, 1e+09).
std::string shortNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string quoted(const std::string& v)
{
    return "'" + v + "'";
}

using Handler = std::function<std::string(const std::string& value, Options& o)>;

// What an option asks of the others given with it, checked once all are
// read: the whole refusal, or "" when they go together.
using Check = std::function<std::string(const Options& o)>;

// The modes an option does something in, as a set of RunMode bits.
using ModeSet = unsigned;

// Gives every mode its own bit, so an enumerator with value 3 becomes 8 and sets combine with |.
// Enumerator values must stay below the number of bits in unsigned, or the shift is undefined.
constexpr ModeSet bit(RunMode m)
{
    return 1u << static_cast<unsigned>(m);
}

// All bits set, so the parser's mode test passes for any mode. This is the default for a rule that
// names no modes.
constexpr ModeSet kAnyMode = ~0u;
constexpr ModeSet kFixedClock = bit(RunMode::Capture) | bit(RunMode::Record);
constexpr ModeSet kDrawsTheShow = bit(RunMode::Show) | kFixedClock | bit(RunMode::Benchmark);

// Table rows fill these fields by position: {true, handler, true, false, true} means takes a
// value, selects a mode, is not repeatable and may lack its value. Neighbouring fields are bools,
// so reordering them would change the meaning of rows without a compile error. Add new fields at
// the end, with a default.
struct OptionRule {
    bool takesValue;
    Handler handle;  // returns an error text, or "" when the value is good
    bool selectsMode = false;
    bool repeatable = false;
    // takesValue must be true as well, or the parser would refuse the inline form --name=value.
    // When the value is left out, the handler receives an empty string and has to supply the
    // default.
    bool valueOptional = false;  // the value may be left out (no '-' next)
    // Options that select a mode leave this at kAnyMode, since the parser already refuses two of
    // them together.
    ModeSet appliesTo = kAnyMode;  // options that select no mode
    // Must be kept in step with appliesTo by hand; nothing derives one from the other. The pointer
    // is stored as it is, so the text has to outlive the table, as a literal does.
    const char* goesWith = "";     // the modes of appliesTo, for the refusal
    Check check = {};              // the rule it makes with the other options
};

// Sets the single check a rule can hold, replacing an earlier one. An option with two conditions
// needs one function that tests both, as --record does.
OptionRule withCheck(OptionRule rule, Check check)
{
    rule.check = std::move(check);
    return rule;
}

// The check that refuses with `refusal` when `refused` holds.
Check refuseWhen(bool (*refused)(const Options&), const char* refusal)
{
    // Copies both pointers into the closure. The predicate is a plain function pointer, so a
    // lambda passed here cannot capture anything, and the refusal text must outlive the table.
    return [=](const Options& o) { return refused(o) ? std::string(refusal) : std::string(); };
}

// An option that only sets a value, for the modes it goes with.
OptionRule setting(bool takesValue, Handler handle, ModeSet appliesTo, const char* goesWith,
                   bool repeatable = false)
{
    // Names the first two fields and leaves the others at their defaults, so a rule made here
    // selects no mode. The rest is set by name below, which does not depend on the field order.
    OptionRule rule{takesValue, std::move(handle)};
    rule.repeatable = repeatable;
    rule.appliesTo = appliesTo;
    rule.goesWith = goesWith;
    return rule;
}

// The member pointer chooses which field the handler sets, so one function serves several
// switches. The value is ignored, because the parser refuses --windowed=1 before the handler runs.
Handler flag(bool Options::*field)
{
    return [=](const std::string&, Options& o) {
        o.*field = true;
        return std::string();
    };
}

// The rule text completes a sentence to which the parser adds the option's name: --fps 0 ends as
// "--fps needs a number above 0, got '0'". accept sees finite numbers only, as parseDouble has
// refused the others by then.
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

// A show time: within the range the music clock counts (32 bits of frames).
Handler showTime(std::optional<double> Options::*field, RunMode mode = RunMode::Show)
{
    // Both ends of the range are good values. The limit in the message comes from the constant,
    // cut to whole seconds.
    return [=](const std::string& v, Options& o) -> std::string {
        double d = 0;
        if (!parseDouble(v, &d) || d < 0 || d > kMaxShowSeconds)
            return "needs seconds from 0 to " + std::to_string(static_cast<long>(kMaxShowSeconds)) + ", got " +
                   quoted(v);
        o.*field = d;
        // Show here means "leave the mode alone". With --capture out --start 10 the second handler
        // must not put the mode back to Show; --inspect passes its own mode and does set it.
        if (mode != RunMode::Show)
            o.mode = mode;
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

// A name; with a mode other than the show, the option also selects it.
Handler text(std::string Options::*field, const char* what, RunMode mode = RunMode::Show)
{
    return [=](const std::string& v, Options& o) -> std::string {
        // An empty value can arrive as --out= or as an empty argument. It has to be refused
        // because the checks in the table read an empty string field as "option not given".
        if (v.empty())
            return std::string("needs ") + what;
        // Stores the text as given; whether such a file or directory exists is not looked at here.
        o.*field = v;
        if (mode != RunMode::Show)
            o.mode = mode;
        return {};
    };
}

// For options whose whole effect is the mode. The parser refuses a second mode option before
// calling its handler, so an earlier choice is not overwritten.
Handler modeSwitch(RunMode mode)
{
    return [=](const std::string&, Options& o) -> std::string {
        o.mode = mode;
        return {};
    };
}

// --capture and --record: a size, a length, and frames that lie within the
// show's clock and can be numbered.
std::string fixedClockRun(const Options& o, const std::string& option)
{
    // A node number can replace the size, because a node's texture has its own. For --record this
    // still means that a size is present: the mode pass, which runs before the checks, refuses
    // --node outside --capture.
    if (!o.displayMode && !o.captureNode)
        return option + " needs --mode WIDTHxHEIGHT";
    if (!o.frames && !o.durationSeconds)
        return option + " needs --frames N or --duration SECONDS";
    // The last frame must lie within the show times, and the sound of the
    // run, which lasts to the end of the last frame's interval, within the
    // clock's count.
    const double start = o.startSeconds.value_or(0.0);
    // The same fallback rate has to be used in the drawing itself, or the limits below would be
    // tested for a different run.
    const double fps = o.fps.value_or(kDefaultFps);
    const double frames = fixedClockFrames(o);
    // Two ends are tested. From 10 s, 600 frames at 60 per second put the last picture at 10 +
    // 599/60, about 19.98 s, which must not pass kMaxShowSeconds, while the sound runs on to 20 s,
    // which must not pass kClockEndSeconds.
    if (start + (frames - 1) / fps > kMaxShowSeconds || start + frames / fps > kClockEndSeconds)
        return option + " would run past " + std::to_string(static_cast<long>(kMaxShowSeconds)) +
               " s, the end of the show's clock";
    // Compared as a double, so a count beyond the limit is turned away before the next test
    // converts it to int64_t.
    if (frames > static_cast<double>(kMaxFrameNumber))
        return option + " asks for " + std::to_string(static_cast<long long>(frames)) + " frames; at most " +
               std::to_string(kMaxFrameNumber) + " are drawn in one run";
    // A run with few frames can still be refused here, since the number of the last frame depends
    // on the start and the rate as well as on the count. The last index is frames - 1, as counting
    // begins at 0.
    if (offlineFrameNumber(start, fps, static_cast<int64_t>(frames) - 1) > kMaxFrameNumber)
        return option + ": at " + shortNumber(fps) + " frames per second the frames from " + shortNumber(start) +
               " s are numbered past " + std::to_string(kMaxFrameNumber) + "; use a lower --fps";
    return {};
}

const std::map<std::string, OptionRule>& optionTable()
{
    // Built on the first call and kept until the program ends, so the references and iterators the
    // parser holds stay valid. Lookup is by exact name: --ver is not taken for --version. A
    // conflict between two options needs a check on one of them only; --frames refuses --duration,
    // and --duration has no check of its own. An option added here also needs its lines in
    // usageText, which does not read this table.
    static const std::map<std::string, OptionRule> table = {
        {"--mode", withCheck(setting(true, size(&Options::displayMode), kDrawsTheShow,
                                     "the show, --capture, --record or --benchmark"),
                             // A stage's texture has its own size; the screen's
                             // only sizes it through --scale screen.
                             refuseWhen([](const Options& o) { return o.captureNode && !o.scale.fitScreen; },
                                        "--mode goes with the show, --capture, --record or --benchmark, not with "
                                        "--capture --node (a node's texture has its own size) unless --scale "
                                        "screen"))},
        {"--windowed", setting(false, flag(&Options::windowed), bit(RunMode::Show), "the show")},
        {"--list-modes", {false, modeSwitch(RunMode::ListModes), true}},
        {"--help", {false, modeSwitch(RunMode::Help), true}},
        {"--version", {false, modeSwitch(RunMode::Version), true}},
        {"--capture", withCheck({true, text(&Options::captureDir, "a directory or -", RunMode::Capture), true},
                                [](const Options& o) { return fixedClockRun(o, "--capture"); })},
        {"--overwrite", withCheck(setting(false, flag(&Options::overwrite),
                                          kFixedClock | bit(RunMode::ExportProject) | bit(RunMode::Pack),
                                          "--capture DIR, --record FILE, --export-project or --pack"),
                                  refuseWhen([](const Options& o) { return o.captureDir == "-"; },
                                             "--overwrite goes with --capture DIR or --record FILE, not with "
                                             "--capture - (nothing is replaced on standard output)"))},
        {"--record", withCheck({true, [](const std::string& v, Options& o) -> std::string {
             if (v.empty())
                 return "needs a file name";
             // The container is decided by the file name, so an unusable name is refused while the
             // arguments are read, before any frame is drawn.
             if (!containerForFileName(v))
                 return "cannot tell the kind of video from " + quoted(v) + "; name it .mp4, .mkv or .webm";
             o.recordFile = v;
             o.mode = RunMode::Record;
             return {};
         }, true}, [](const Options& o) -> std::string {
             // Has to run first. The size test below dereferences displayMode, and a good result
             // here is what guarantees that it is set.
             if (std::string refusal = fixedClockRun(o, "--record"); !refusal.empty())
                 return refusal;
             // 4:2:0 pictures have one colour sample per 2x2 pixels; H.264
             // takes even sizes only.
             if (o.displayMode->width % 2 != 0 || o.displayMode->height % 2 != 0)
                 return "--record needs an even width and height for a video, not " +
                        std::to_string(o.displayMode->width) + "x" + std::to_string(o.displayMode->height);
             return {};
         })},
        {"--quality", setting(true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             // The range test comes before the cast, so a long that does not fit an int cannot be
             // cut down to a value that looks valid.
             if (!parseLong(v, &n) || n < 0 || n > 100)
                 return "needs a whole number from 0 to 100, got " + quoted(v);
             o.quality = static_cast<int>(n);
             return {};
         }, bit(RunMode::Record), "--record FILE")},
        {"--fps", setting(true, number(&Options::fps, "a number above 0", [](double d) { return d > 0; }),
                          kFixedClock, "--capture or --record")},
        {"--start", setting(true, showTime(&Options::startSeconds), bit(RunMode::Show) | kFixedClock,
                            "the show, --capture or --record")},
        {"--frames", withCheck(setting(true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             if (!parseLong(v, &n) || n < 1 || n > kMaxFrameNumber)
                 return "needs a whole number from 1 to " + std::to_string(kMaxFrameNumber) +
                        ", got " + quoted(v);
             // The count is kept as given; its fit with the start and the rate is judged later by
             // fixedClockRun, when --fps and --start are known.
             o.frames = n;
             return {};
         }, kFixedClock | bit(RunMode::Benchmark), "--capture, --record or --benchmark"),
                               refuseWhen([](const Options& o) { return o.durationSeconds.has_value(); },
                                          "--frames and --duration cannot be combined"))},
        {"--duration", setting(true, number(&Options::durationSeconds, "seconds above 0", [](double d) { return d > 0; }),
                               kFixedClock, "--capture or --record")},
        {"--node", withCheck(setting(true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             // Node 0 is a valid number, which is why captureNode is an optional and the checks
             // ask whether it is set, not whether it is nonzero.
             if (!parseLong(v, &n) || n < 0 || n > 32767)
                 return "needs a node number from 0 to 32767, got " + quoted(v);
             o.captureNode = static_cast<int>(n);
             return {};
         }, bit(RunMode::Capture), "--capture DIR"),
                             refuseWhen([](const Options& o) { return o.captureDir == "-"; },
                                        "--node goes with --capture DIR, not with --capture - (it writes PNG "
                                        "files of the node's own size)"))},
        {"--inspect", {true, showTime(&Options::inspectSeconds, RunMode::Inspect), true}},
        {"--render-program", withCheck({true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             // The upper end is exclusive, as program numbers start at 0: the count itself is
             // refused, and the message names count - 1 as the last one.
             if (!parseLong(v, &n) || n < kFirstDrawableProgram || n >= kBuiltInProgramCount)
                 return "needs a fullscreen program from " + std::to_string(kFirstDrawableProgram) + " to " +
                        std::to_string(kBuiltInProgramCount - 1) + ", got " + quoted(v) +
                        " (0 to 7 need compute, tessellation, points or mesh data)";
             o.mode = RunMode::RenderProgram;
             o.renderProgram = static_cast<int>(n);
             return {};
         }, true}, refuseWhen([](const Options& o) { return o.outFile.empty(); },
                              "--render-program needs --out FILE.png (- for standard output)"))},
        {"--size", setting(true, size(&Options::size), bit(RunMode::RenderProgram), "--render-program N")},
        {"--out", setting(true, text(&Options::outFile, "a file name"), bit(RunMode::RenderProgram),
                          "--render-program N")},
        {"--set", setting(true, [](const std::string& v, Options& o) -> std::string {
             // Splits at the first '=', so A=B=C gives the name A and the value B=C. The inline
             // form --set=A=B works too, because the parser also cuts at the first '=' and hands
             // over A=B.
             size_t eq = v.find('=');
             // Refuses, in this order, a missing '=', an empty name and an empty value.
             if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                 return "needs NAME=VALUE, got " + quoted(v);
             // Appends, as the option may be repeated. The pairs keep the order of the command
             // line, and a name given twice is stored twice.
             o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return {};
         }, bit(RunMode::RenderProgram), "--render-program N", true)},
        {"--benchmark", {false, modeSwitch(RunMode::Benchmark), true}},
        {"--json", setting(true, text(&Options::jsonFile, "a file name"),
                           bit(RunMode::Benchmark) | bit(RunMode::MeasureClock), "--benchmark or --measure-clock")},
        // The clock shifts by whole milliseconds: a fraction would be dropped.
        {"--av-offset", setting(true, number(&Options::avOffsetMs, "whole milliseconds from -10000 to 10000",
                                             [](double d) {
                                                 // Both limits are allowed. Comparing with trunc lets
                                                 // 40 and 40.0 through and refuses 2.5.
                                                 return d >= -kMaxAvOffsetMs && d <= kMaxAvOffsetMs &&
                                                        d == std::trunc(d);
                                             }),
                                bit(RunMode::Show), "the show")},
        {"--silent", setting(false, flag(&Options::silent), bit(RunMode::Show) | bit(RunMode::MeasureClock),
                             "the show or --measure-clock")},
        {"--verbose", {false, flag(&Options::verbose)}},
        {"--measure-clock", {true, [](const std::string& v, Options& o) -> std::string {
             // Stays at 5 when the value is left out, which reaches this handler as an empty
             // string. The empty test must come first, because parseDouble refuses an empty
             // string.
             double d = 5.0;
             if (!v.empty() && (!parseDouble(v, &d) || d <= 0 || d > 3600))
                 return "needs seconds above 0 (at most 3600), got " + quoted(v);
             o.mode = RunMode::MeasureClock;
             o.measureClockSeconds = d;
             return {};
         }, true, false, true}},
        {"--vsync", setting(true, [](const std::string& v, Options& o) -> std::string {
             if (v != "on" && v != "off")
                 return "needs on or off, got " + quoted(v);
             // Any other word has been refused by now, so comparing with "on" is enough to tell
             // the two apart.
             o.vsync = v == "on";
             return {};
         }, bit(RunMode::Show), "the show")},
        {"--scale", setting(true, [](const std::string& v, Options& o) -> std::string {
             double d = 0;
             // The word is tested before the number, since parseDouble would refuse it.
             if (v == "screen") {
                 o.scale = RenderScale{true, 1.0};
                 return {};
             }
             // Both limits are allowed. The message spells the range out, so it must be edited
             // along with the two constants.
             if (!parseDouble(v, &d) || d < kMinRenderScale || d > kMaxRenderScale)
                 return "needs a factor from 0.25 to 2 or 'screen', got " + quoted(v);
             o.scale = RenderScale{false, d};
             return {};
         }, kDrawsTheShow, "the show, --capture, --record or --benchmark")},
        {"--project", setting(true, text(&Options::projectFile, "a .vxshow file or a project blob"),
                              bit(RunMode::Show) | kFixedClock | bit(RunMode::Inspect) | bit(RunMode::Benchmark) |
                                  bit(RunMode::ExportProject) | bit(RunMode::Pack),
                              "the show, --capture, --record, --inspect, --benchmark, --export-project or --pack")},
        {"--export-project", {true, text(&Options::exportFile, "a file name or -", RunMode::ExportProject), true}},
        {"--pack", withCheck({true, text(&Options::packFile, "a file name", RunMode::Pack), true},
                             refuseWhen([](const Options& o) { return o.projectFile.empty(); },
                                        "--pack needs --project FILE, the show to pack"))},
        {"--music", setting(true, text(&Options::musicDir, "a directory"), bit(RunMode::Pack), "--pack OUT")},
        {"--watch", withCheck(setting(false, flag(&Options::watch), bit(RunMode::Show), "the live show"),
                              refuseWhen([](const Options& o) { return o.projectFile.empty() && o.shaderDir.empty(); },
                                         "--watch needs --project FILE or --shader-dir DIR to watch"))},
        {"--shader-dir", setting(true, text(&Options::shaderDir, "a directory"),
                                 kDrawsTheShow | bit(RunMode::RenderProgram),
                                 "the show, --capture, --record, --benchmark or --render-program")},
        {"--sync", [] {
             OptionRule rule = setting(true, [](const std::string& v, Options& o) -> std::string {
                 std::string host;
                 uint16_t port = 0;
                 // Called for its verdict alone: host and port are dropped and the text is what
                 // gets stored. It also sees the empty string of a bare --sync.
                 if (!parseSyncAddress(v, &host, &port))
                     return "needs HOST:PORT (a port from 1 to 65535; an IPv6 address in brackets), got " + quoted(v);
                 // A bare --sync stores the default address, so after this option syncAddress
                 // holds an address to connect to.
                 o.syncAddress = v.empty() ? std::string(kDefaultSyncAddress) : v;
                 return {};
             }, bit(RunMode::Show), "the live show");
             // setting() has no parameter for this field, so the row is built by a lambda that is
             // called on the spot and returns the finished rule.
             rule.valueOptional = true;
             return rule;
         }()},
    };
    return table;
}

}  // namespace

// Expects the arguments without the program's name, since reading starts at index 0 and a plain
// word there is refused as unexpected. The first error ends the parse. Options may be half filled
// by then, so a caller must look at ok before using them.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine r;
    Options& o = r.options;
    std::string modeOption;  // the option that chose a mode other than the show
    std::set<std::string> seen;
    std::vector<std::string> given;  // every option, in order
    // Marks the result as failed and returns a copy of it, so each refusal can be a single return
    // statement.
    auto fail = [&](std::string message) {
        r.ok = false;
        r.error = std::move(message);
        return r;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg, value;
        bool inlineValue = false;
        // Splits --name=value at the first '=', so --out=a=b.png gives the value a=b.png. The
        // inline flag is kept apart from the value because --out= is a given but empty value, not
        // a missing one.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto it = optionTable().find(name);
        if (it == optionTable().end()) {
            // A lone "-" counts as an unexpected argument rather than an unknown option, hence the
            // size test.
            if (arg.rfind("-", 0) == 0 && arg.size() > 1)
                return fail("unknown option " + quoted(name) + " (see --help)");
            return fail("unexpected argument " + quoted(arg) + " (see --help)");
        }
        const OptionRule& rule = it->second;
        // An optional value is taken from the next argument unless that starts with '-'. In
        // --measure-clock --json f the value stays empty and --json is read as an option on the
        // next turn.
        if (rule.valueOptional && !inlineValue) {
            if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0)
                value = args[++i];
        } else if (rule.takesValue && !inlineValue) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            // A required value is the next argument whatever it looks like, which is what lets
            // --capture - and --av-offset -40 work.
            value = args[++i];
        } else if (!rule.takesValue && inlineValue) {
            return fail(name + " takes no value");
        }
        // insert reports false for a name already in the set. This comes before the mode test, so
        // --capture a --capture b is reported as given twice and not as a clash of --capture with
        // itself.
        if (!rule.repeatable && !seen.insert(name).second)
            return fail(name + " is given twice");
        if (rule.selectsMode) {
            if (!modeOption.empty())
                return fail(modeOption + " and " + name + " cannot be combined");
            modeOption = name;
        }
        // Handlers write into the options at once, so they run after the tests for duplicates and
        // clashing modes.
        if (std::string e = rule.handle(value, o); !e.empty())
            return fail(name + " " + e);
        // A repeatable option is listed once per use. The passes below then test it again, which
        // changes nothing.
        given.push_back(name);
    }

    // An option that would do nothing in the mode given is refused rather
    // than ignored. Help and the version are given whatever else is there.
    if (o.mode != RunMode::Help && o.mode != RunMode::Version) {
        for (const std::string& name : given) {
            const OptionRule& rule = optionTable().at(name);
            // The mode is final here, so --fps 30 --capture out passes although the mode came
            // last. Without --capture the mode's bit is missing from the set and the option is
            // refused.
            if (rule.appliesTo & bit(o.mode))
                continue;
            std::string message = name + " goes with " + rule.goesWith;
            // Nothing is added when no option chose a mode: --quality 50 alone gives "--quality
            // goes with --record FILE", and next to --capture the message ends with ", not with
            // --capture".
            if (!modeOption.empty())
                message += ", not with " + modeOption;
            return fail(message);
        }
        // What each option asks of the others, in the order given.
        for (const std::string& name : given) {
            const OptionRule& rule = optionTable().at(name);
            // An empty std::function throws when called, so rules without a check must be passed
            // over.
            if (!rule.check)
                continue;
            // Runs after the whole mode pass, so a check can count on the options present
            // belonging to the mode. The text is a complete sentence, and no name is put in front.
            if (std::string refusal = rule.check(o); !refusal.empty())
                return fail(std::move(refusal));
        }
    }
    r.ok = true;
    return r;
}

// Joins fixed blocks with variants chosen by the build's features. The features change the text
// alone; parseCommandLine does not see them. Numbers such as program ranges, defaults and time
// limits are written out here, so a changed constant in the option table does not reach the help
// by itself.
std::string usageText(const BuildFeatures& features, const std::string& packedShow)
{
    const bool record = features.record;
    // An empty packedShow selects the description of the built-in show with its music folders;
    // otherwise the text names the packed show.
    std::string text =
        "usage: vantorix [options]\n" +
        (packedShow.empty()
             ? std::string("Plays the Vantorix invitation. Music: intro.ogg and loop.ogg from the working directory,\n"
                           "else $XDG_DATA_HOME/vantorix/music, else the installed share/vantorix/music, else\n"
                           "music/ beside the program.\n")
             : "Plays " + packedShow + ", packed into this program with its music.\n") +
        "\n"
        "The show:\n"
        "  (no option)              choose a display mode in a dialog, then play fullscreen\n"
        "  --mode WxH               play at this mode, no dialog (e.g. --mode 1920x1080); the\n"
        "                           display must offer it (--list-modes)\n"
        "  --windowed               a window of the chosen size instead of a mode change\n"
        "  --start SECONDS          start picture and music at that show time\n"
        "  --silent                 play without sound: the music's clock runs in real time\n"
        "                           on a silent device of the player's own\n"
        "  --av-offset MS           show the picture MS milliseconds later than the sound\n"
        "                           (whole milliseconds, -10000 to 10000; negative: earlier)\n"
        "  --vsync on|off           wait for the display's refresh (default on; off to measure)\n"
        "  --scale F|screen         render the show at F x 1920x810 (0.25 to 2, default 1), or at\n"
        "                           the screen's own width ('screen'); also for --capture,\n";
    // Finishes the sentence that the block above leaves open after "--capture,". Both variants
    // must go on from there and end the line.
    text += record ? "                           --record and --benchmark. Without a GPU use --scale 0.5 or lower\n"
                   : "                           --benchmark. Without a GPU use --scale 0.5 or lower\n";
    text +=
        "  --list-modes             print the modes the display offers, as --mode takes them\n"
        "                           (the dialog's list), and exit\n"
        "\n"
        "Offline, on a fixed clock (no display needed):\n"
        "  --capture DIR|-          frames as PNGs frame-000000.png... and the music's range as\n"
        "                           audio.wav in DIR (- writes raw RGBA pictures to standard\n"
        "                           output); needs --mode WxH and --frames N or --duration SECONDS;\n"
        "                           --fps N (default 60), --start SECONDS\n";
    // The variants are whole paragraphs rather than inserted words, because leaving out --record
    // moves the line breaks.
    text += record ? "  --overwrite              with --capture DIR: replace the frames and audio.wav of an\n"
                     "                           earlier capture there; with --record FILE: replace FILE; with\n"
                     "                           --export-project or --pack: replace their files (without it\n"
                     "                           each is refused)\n"
                   : "  --overwrite              with --capture DIR: replace the frames and audio.wav of an\n"
                     "                           earlier capture there; with --export-project or --pack:\n"
                     "                           replace their files (without it each is refused)\n";
    text +=
        "  --node N                 with --capture DIR: node N's first texture output at its\n"
        "                           own size instead of the screen (--mode only with --scale\n"
        "                           screen, whose letterbox sizes the stages)\n";
    // --quality is listed in the same block as --record, since it applies to that mode alone.
    if (record)
        text +=
            "  --record FILE            the frames of --capture and the music encoded into one\n"
            "                           file: .mp4 (H.264, AAC), .mkv (H.264, FLAC) or .webm\n"
            "                           (VP9, Opus); --mode, --frames or --duration, --fps, --start\n"
            "                           and --scale as for --capture, and\n"
            "  --quality Q              0..100, higher is better (default 65; 100 is lossless H.264,\n"
            "                           which many players cannot decode)\n";
    text +=
        "  --inspect SECONDS        print the graph's state at that show time\n"
        "  --render-program N --out FILE|-\n"
        "                           draw fullscreen program N (8 to 41) once into a PNG;\n"
        "                           --size WxH (default 640x360), --set NAME=VALUE (repeatable);\n"
        "                           sampler inputs see a built-in test image\n"
        "  --benchmark              time frames and passes and print a table; --mode WxH,\n"
        "                           --frames N, --scale, --json FILE\n"
        "  --measure-clock [SECONDS] sample the show's clock for SECONDS (default 5) and print\n"
        "                           its jitter and drift; --silent, --json FILE\n"
        "\n"
        "Other shows, for their makers:\n"
        "  --project FILE           play another show: a .vxshow file (see --export-project) or a\n";
    text += record ? "                           project blob; for the show, --capture, --record, --inspect,\n"
                     "                           --benchmark, --export-project and --pack\n"
                   : "                           project blob; for the show, --capture, --inspect, --benchmark,\n"
                     "                           --export-project and --pack\n";
    text +=
        "  --export-project FILE|-  write the show's project (the invitation, or --project's) as\n"
        "                           readable .vxshow text and exit (- : to standard output); a\n"
        "                           show with sync tracks also writes its .rocket file beside\n"
        "                           it. Existing files are refused unless --overwrite\n";
    // The later mentions of --watch, under --shader-dir and --pack, test the same feature, so a
    // build without it does not name the option.
    if (features.watch)
        text +=
            "  --watch                  with the show: reload --project FILE and the shaders in\n"
            "                           --shader-dir DIR when they change on disk, at the same time\n";
    // Neither variant ends its line: the statement after this adds the rest of the sentence or a
    // bare newline.
    text += record ? "  --shader-dir DIR         shader sources named as in shaders/ (the prelude pieces in\n"
                     "                           DIR/prelude/) that take the place of the built-in ones, for\n"
                     "                           the show, --capture, --record, --benchmark and\n"
                     "                           --render-program"
                   : "  --shader-dir DIR         shader sources named as in shaders/ (the prelude pieces in\n"
                     "                           DIR/prelude/) that take the place of the built-in ones, for\n"
                     "                           the show, --capture, --benchmark and --render-program";
    text += features.watch ? "; with --watch, followed on every save\n" : "\n";
    text +=
        "  --sync [HOST:PORT]       with the show: a sync editor there (default 127.0.0.1:1338)\n"
        "                           drives the show's sync tracks, its pause and its row; its\n"
        "                           save writes the keys into the show's .rocket file\n"
        "\n"
        "Releasing a show:\n"
        "  --pack OUT --project FILE  write OUT, a copy of this program that plays that show\n"
        "                           and its music by itself from any folder (with this one's\n";
    // Closes the bracket opened by "(with this one's" in the block above, and leaves the sentence
    // to be ended by the next block.
    text += features.watch ? "                           options, but --watch); an existing OUT is refused\n"
                           : "                           options); an existing OUT is refused\n";
    text +=
        "                           unless --overwrite\n"
        "  --music DIR              with --pack: intro.ogg and loop.ogg from DIR (without it,\n"
        "                           the music the show would play)\n"
        "\n"
        "Show times (--start, --inspect) lie from 0 to 97391 seconds, the music clock's range.\n"
        "An option that does nothing in the mode given is refused.\n"
        "\n"
        "  --verbose                say more: where the music and the font came from, the frame\n";
    // Both variants go on from "the frame" at the end of the block above.
    text += record ? "                           pacing, each key's effect, FFmpeg's log with --record, and\n"
                     "                           the sound and video libraries' own messages\n"
                   : "                           pacing, each key's effect, and the sound and video\n"
                     "                           libraries' own messages\n";
    text +=
        "  --help                   this text\n"
        "  --version                the version\n"
        "\n"
        "Keys in the show: Space pause/resume, Left/Right seek -5/+5 s, Down/Up -30/+30 s,\n"
        "Home back to the start, Tab time line on/off, Escape end.\n";
    return text;
}
