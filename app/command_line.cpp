/*
 * Turns the program's arguments into an Options record and writes the option lists of --help, the
 * man page and the Markdown page, with one static table behind both jobs. Parsing makes two
 * passes: the first splits off names and values and lets the table's handlers write the options,
 * the second starts once the run mode is settled and tests whether the given options fit that mode
 * and one another. The first problem ends parsing with one line of text. The writers walk the same
 * table group by group: they resolve the parts that depend on the build, render the markup for
 * their format and then wrap the words. A new option is therefore an entry in the table, while a
 * new run mode or build feature also touches the mode sets or the feature notes.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string_view>

#include "app/editor_sync.h"
#include "audio/music_location.h"
#include "show/fixed_clock.h"
#include "show/video_container.h"

namespace {

// Reads the whole string as one finite number and leaves *out alone when it cannot.
// std::from_chars ignores the locale and takes neither leading spaces nor a plus sign, so "0.5"
// and "1e3" pass while " 5", "+5" and "5s" fail.
bool parseDouble(const std::string& s, double* out)
{
    if (s.empty())
        return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Three ways to fail: ec reports no number or one out of range (1e999), end short of the last
    // character means trailing text, and isfinite refuses "inf" and "nan", which from_chars itself
    // would read. A NaN let through would slip past range tests written as d < low || d > high.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// The whole-number counterpart of parseDouble: base 10, the entire string, *out written on success
// alone. A minus sign is accepted and a value too large for long is an error, so callers add their
// own range test.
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

// Splits at the first lower-case x and reads both halves. "1920x1080" gives 1920 and 1080;
// "1920x1080x2" leaves "1080x2" on the right, where the second x is not a digit and fails.
bool parseSize(const std::string& s, Size2* out)
{
    size_t x = s.find('x');
    if (x == std::string::npos)
        return false;
    long w = 0, h = 0;
    // Digits only on both sides: no signs, no spaces.
    std::string ws = s.substr(0, x), hs = s.substr(x + 1);
    // Needed besides parseLong, which would take the minus of "-5x10". An empty half has no
    // character to fail here and is refused by parseLong instead.
    for (const std::string* part : {&ws, &hs})
        for (char c : *part)
            if (c < '0' || c > '9')
                return false;
    if (!parseLong(ws, &w) || !parseLong(hs, &h))
        return false;
    // Both sides lie in 1 to 16384, which also makes the casts to int below lossless.
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// A number as a person writes it (60, 29.97, 1e+09).
std::string shortNumber(double v)
{
    // %g keeps six significant digits, so 32 bytes hold the longest result, a form such as
    // -1.23457e+308. The text is for messages and is not exact enough to be read back as the same
    // number.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Puts the user's own text in single quotes inside an error, so an empty value still shows up as
// ''.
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

// The enumerator's numeric value is the shift count, so values of RunMode must stay below the
// number of bits in unsigned and must differ from one another for the sets to work.
constexpr ModeSet bit(RunMode m)
{
    return 1u << static_cast<unsigned>(m);
}

// Has all bits set, so the test against the current mode passes whichever mode that is. It is the
// default for a rule that names no modes.
constexpr ModeSet kAnyMode = ~0u;
// The two modes that draw numbered frames at computed times instead of following the playing
// music. They share the same requirements, which fixedClockRun checks.
constexpr ModeSet kFixedClock = bit(RunMode::Capture) | bit(RunMode::Record);
// The modes that --mode, --scale and --shader-dir build on. Inspect and RenderProgram are outside
// it, which is why --shader-dir adds RenderProgram by hand.
constexpr ModeSet kDrawsTheShow = bit(RunMode::Show) | kFixedClock | bit(RunMode::Benchmark);

// What the parser needs to know about one option. Table entries fill it by position, so the order
// of the fields matters: --measure-clock's {true, handler, true, false, true} means takes a value,
// selects a mode, not repeatable, value optional. A field inserted in the middle would shift those
// meanings without an error where the types still fit.
struct OptionRule {
    // When false, "--name=value" is refused and the handler receives an empty string. When true,
    // the value comes from after the '=' or from the next argument.
    bool takesValue;
    Handler handle;  // returns an error text, or "" when the value is good
    // Two options with this set cannot stand in one command line. The handler still has to store
    // the mode itself; this flag merely lets the parser notice the second one.
    bool selectsMode = false;
    // When false, a second occurrence is refused even if it repeats the same value. A repeatable
    // option's handler must append, since it runs once for each occurrence.
    bool repeatable = false;
    bool valueOptional = false;  // the value may be left out (no '-' next)
    // Tested after all arguments are read, so an option may stand before the one that selects its
    // mode.
    ModeSet appliesTo = kAnyMode;  // options that select no mode
    // Printed after "goes with" when appliesTo rules out the current mode. It is written by hand
    // and must be kept in step with the set beside it; with kAnyMode it is not read.
    const char* goesWith = "";     // the modes of appliesTo, for the refusal
    Check check = {};              // the rule it makes with the other options
};

// Takes a finished rule and returns it with its cross-option check, which lets a table entry stay
// one expression. A rule holds a single check, so wrapping twice would keep the outer one alone.
OptionRule withCheck(OptionRule rule, Check check)
{
    rule.check = std::move(check);
    return rule;
}

// The check that refuses with `refusal` when `refused` holds.
Check refuseWhen(bool (*refused)(const Options&), const char* refusal)
{
    // Copies both pointers into the closure. The refusal must therefore outlive the table, as a
    // string literal does, and the condition must be a lambda without captures, since only such a
    // lambda converts to a plain function pointer.
    return [=](const Options& o) { return refused(o) ? std::string(refusal) : std::string(); };
}

// An option that only sets a value, for the modes it goes with.
OptionRule setting(bool takesValue, Handler handle, ModeSet appliesTo, const char* goesWith,
                   bool repeatable = false)
{
    // Fills the first two fields and leaves selectsMode and valueOptional at false. Options that
    // choose a mode are written as plain braces instead, and --sync sets valueOptional on the
    // result afterwards.
    OptionRule rule{takesValue, std::move(handle)};
    rule.repeatable = repeatable;
    rule.appliesTo = appliesTo;
    rule.goesWith = goesWith;
    return rule;
}

// Makes a handler that sets the given bool member. It ignores the value, because the parser has
// already refused one for an option that takes none, and it cannot fail.
Handler flag(bool Options::*field)
{
    return [=](const std::string&, Options& o) {
        o.*field = true;
        return std::string();
    };
}

// Makes a handler for a numeric option. `rule` is worded to follow "needs", and the parser puts
// the option's name in front: --fps 0 yields "--fps needs a number above 0, got '0'". The field
// stays empty on failure, so an unset optional still means not given.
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
    // The default mode Show stands for "leave the mode alone". Thus --start only stores its time,
    // while --inspect passes RunMode::Inspect and selects that mode with the same handler.
    return [=](const std::string& v, Options& o) -> std::string {
        double d = 0;
        // Both ends are allowed, so 0 and 97391 pass. The cast to long makes the message read
        // 97391, where std::to_string of a double would print 97391.000000.
        if (!parseDouble(v, &d) || d < 0 || d > kMaxShowSeconds)
            return "needs seconds from 0 to " + std::to_string(static_cast<long>(kMaxShowSeconds)) + ", got " +
                   quoted(v);
        o.*field = d;
        if (mode != RunMode::Show)
            o.mode = mode;
        return {};
    };
}

// Shared by --mode and --size, which differ in the member they fill. As in the other handlers the
// member is written after the parse succeeded, not before.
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
        // Refusing an empty value, as in "--out=", lets later code read an empty string as "option
        // not given". The checks of --render-program, --watch and --pack rely on this.
        if (v.empty())
            return std::string("needs ") + what;
        o.*field = v;
        // The same convention as in showTime: Show means that the option does not select a mode.
        // Passing another mode here should go together with selectsMode in the rule, or the parser
        // would not see a conflict with a second mode.
        if (mode != RunMode::Show)
            o.mode = mode;
        return {};
    };
}

// A handler for modes that need no value, such as --list-modes and --help. It overwrites whatever
// mode is set; the parser's test on selectsMode is what keeps two of them apart.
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
    // A captured node brings its own picture size, so --node can stand in for --mode here. The
    // option's name is a parameter because the parser prints a check's refusal as it is, without
    // putting a name in front.
    if (!o.displayMode && !o.captureNode)
        return option + " needs --mode WIDTHxHEIGHT";
    // Has to come before fixedClockFrames is called below, which works out the length from the
    // frames or the duration.
    if (!o.frames && !o.durationSeconds)
        return option + " needs --frames N or --duration SECONDS";
    // The last frame must lie within the show times, and the sound of the
    // run, which lasts to the end of the last frame's interval, within the
    // clock's count.
    const double start = o.startSeconds.value_or(0.0);
    // The run is tested with the same defaults that apply when the options are left out: start 0
    // and kDefaultFps, 60 frames per second.
    const double fps = o.fps.value_or(kDefaultFps);
    // Kept as a double until the limits are tested, since a long duration times a high rate can
    // give a count far outside the integer range.
    const double frames = fixedClockFrames(o);
    // N frames span N - 1 intervals between the first and the last picture, but N intervals of
    // sound. With --start 97390 at 60 per second, frame 61 falls on 97390 + 60/60 = 97391 and
    // meets the first limit exactly; a 62nd would fall on 97391.017 and be refused.
    if (start + (frames - 1) / fps > kMaxShowSeconds || start + frames / fps > kClockEndSeconds)
        return option + " would run past " + std::to_string(static_cast<long>(kMaxShowSeconds)) +
               " s, the end of the show's clock";
    // Limits how many frames one run draws. --frames has this bound in its own handler, so the
    // test matters for a count that comes from --duration.
    if (frames > static_cast<double>(kMaxFrameNumber))
        return option + " asks for " + std::to_string(static_cast<long long>(frames)) + " frames; at most " +
               std::to_string(kMaxFrameNumber) + " are drawn in one run";
    // The number of the last frame depends on the start and the rate as well as on the count. A
    // run of few frames that begins late at a high rate can pass the test above and still be
    // numbered too high, hence this test on the last index, count minus one.
    if (offlineFrameNumber(start, fps, static_cast<int64_t>(frames) - 1) > kMaxFrameNumber)
        return option + ": at " + shortNumber(fps) + " frames per second the frames from " + shortNumber(start) +
               " s are numbered past " + std::to_string(kMaxFrameNumber) + "; use a lower --fps";
    return {};
}

// What a user reads about an option. Both texts may name a part that only
// some builds have, as {record:...} or {watch:...}. The manual's text is
// marked up for the man page and the Markdown page: every --name is an
// option (with its placeholder when one follows, as in "--capture DIR"),
// *text* a placeholder or a file name, `text` something typed as it stands,
// and \ keeps the next character as it is.
enum class Feature { Every, Record, Watch, Editor };

// The heading an option is listed under. The headings appear in the order of kGroups, not in the
// order of these values.
enum class Group { Show, Offline, Makers, Release, General };

// One section of the written lists. The man page and the Markdown page use the title; --help
// prefers helpHeading when there is one.
struct OptionGroup {
    Group group;
    const char* title;               // the manual's heading
    const char* helpHeading;         // above --help's rows, then a blank line; nullptr: "title:"
    const char* noOption = nullptr;  // a (no option) row of --help, before the options
};

// The texts below write out these bounds.
static_assert(kMaxShowSeconds == 97391 && kDefaultFps == 60 && kMaxAvOffsetMs == 10000);
// The program count is one past the last number, so 42 here matches "8 to 41" in the texts.
// Changing such a constant stops the build until the wording has been brought into line.
static_assert(kFirstDrawableProgram == 8 && kBuiltInProgramCount == 42);
// The texts give the scale range as "0.25 to 2", and so does the error message of --scale.
static_assert(kMinRenderScale == 0.25 && kMaxRenderScale == 2);
// Wrapped in a string_view so that the characters are compared at compile time; comparing the
// plain pointers would not do that.
static_assert(std::string_view(kDefaultSyncAddress) == "127.0.0.1:1338");

// Walked from top to bottom by all three writers. An option whose group had no row here would
// parse as usual but be missing from every list.
const OptionGroup kGroups[] = {
    {Group::Show, "The show", nullptr, "choose a display mode in a dialog, then play fullscreen"},
    {Group::Offline, "Offline, on a fixed clock (no display needed)", nullptr},
    {Group::Makers, "Other shows, for their makers", nullptr},
    {Group::Release, "Releasing a show", nullptr},
    {Group::General, "In every mode",
     "Show times (--start, --inspect) lie from 0 to 97391 seconds, the music clock's range.\n"
     "An option that does nothing in the mode given is refused."},
};

// The documentation half of an entry, filled by field name in the table. At least one of help and
// manual must be set, because manualText falls back to help and reads it without a test.
struct OptionDoc {
    Group group;
    // Its value as the head shows it (WxH, DIR|-, on|off): capitals stand for
    // what the user puts there, the rest is typed as it stands.
    const char* value = "";
    // --help's text; nullptr: no row of its own, the option another row names
    // is told of there.
    const char* help = nullptr;
    const char* manual = nullptr;  // nullptr: the help's, as a sentence
    // A build without this feature refuses the option with an explanation of its own and leaves it
    // out of --help and the man page. The Markdown page lists it with a note.
    Feature needs = Feature::Every;
    // Must match a name in the table exactly, dashes included: helpHead looks it up and uses the
    // result directly. It saves a required companion from being mentioned elsewhere, as in
    // "--render-program N --out FILE|-".
    const char* helpHeadWith = nullptr;  // an option --help's row names beside it
};

// Ties one name to its texts and its parsing rule. The name carries its two dashes and is both
// what the parser matches and what the lists print.
struct OptionEntry {
    const char* name;
    OptionDoc doc;
    OptionRule rule;
};

// In the order --help lists them, group by group.
const std::vector<OptionEntry>& optionTable()
{
    // Built on the first call and unchanged afterwards, so the pointers and references that
    // findOption and the writers take into it stay valid until the program ends.
    static const std::vector<OptionEntry> table = {
        {"--mode",
         {.group = Group::Show,
          .value = "WxH",
          .help = "play at this mode, no dialog (e.g. --mode 1920x1080); the display must offer it (--list-modes)",
          .manual = "Play at this display mode, without the dialog (for example `--mode 1920x1080`). Fullscreen, "
                    "the display must offer the mode (--list-modes); with --windowed, the window must fit on the "
                    "screen. Otherwise the show does not start, and one line says why, naming the first eight "
                    "modes the display offers (--list-modes prints them all). With --capture{record:, --record} "
                    "and --benchmark, the size of the frames."},
         withCheck(setting(true, size(&Options::displayMode), kDrawsTheShow,
                           "the show, --capture, --record or --benchmark"),
                   // A stage's texture has its own size; the screen's
                   // only sizes it through --scale screen.
                   refuseWhen([](const Options& o) { return o.captureNode && !o.scale.fitScreen; },
                              "--mode goes with the show, --capture, --record or --benchmark, not with "
                              "--capture --node (a node's texture has its own size) unless --scale "
                              "screen"))},
        {"--windowed",
         {.group = Group::Show,
          .help = "a window of the chosen size instead of a mode change",
          .manual = "A window of the chosen size instead of a change of display mode."},
         setting(false, flag(&Options::windowed), bit(RunMode::Show), "the show")},
        {"--start",
         {.group = Group::Show,
          .value = "SECONDS",
          .help = "start picture and music at that show time",
          .manual = "Begin the show there, picture and music (0 to 97391, the music clock's range, as for every "
                    "show time; default 0); with --capture{record: and --record}, the show time of the first "
                    "frame, and the last frame must lie in that range too, its sound within the clock's count. A "
                    "time at or past the show's end (49999.5 s for the invitation) is refused by the show."},
         setting(true, showTime(&Options::startSeconds), bit(RunMode::Show) | kFixedClock,
                 "the show, --capture or --record")},
        {"--silent",
         {.group = Group::Show,
          .help = "play without sound: the music's clock runs in real time on a silent device of the player's "
                  "own"},
         setting(false, flag(&Options::silent), bit(RunMode::Show) | bit(RunMode::MeasureClock),
                 "the show or --measure-clock")},
        // The clock shifts by whole milliseconds: a fraction would be dropped.
        {"--av-offset",
         {.group = Group::Show,
          .value = "MS",
          .help = "show the picture MS milliseconds later than the sound (whole milliseconds, -10000 to 10000; "
                  "negative: earlier)",
          .manual = "Show the picture *MS* milliseconds later than the sound (whole milliseconds, -10000 to "
                    "10000; negative: earlier)."},
         setting(true, number(&Options::avOffsetMs, "whole milliseconds from -10000 to 10000",
                              [](double d) {
                                  // -250 passes. 0.5 is inside the range but differs from its
                                  // truncated value 0 and is refused with the same message.
                                  return d >= -kMaxAvOffsetMs && d <= kMaxAvOffsetMs && d == std::trunc(d);
                              }),
                 bit(RunMode::Show), "the show")},
        {"--vsync",
         {.group = Group::Show,
          .value = "on|off",
          .help = "wait for the display's refresh (default on; off to measure)",
          .manual = "Wait for the display's refresh between frames (default on: adaptive where the driver has "
                    "it); `off` is for measuring."},
         setting(true, [](const std::string& v, Options& o) -> std::string {
             // Exactly these two words in lower case; "ON", "1" and "true" are refused. After this
             // test, comparing with "on" is enough to tell the two apart.
             if (v != "on" && v != "off")
                 return "needs on or off, got " + quoted(v);
             o.vsync = v == "on";
             return {};
         }, bit(RunMode::Show), "the show")},
        {"--scale",
         {.group = Group::Show,
          .value = "F|screen",
          .help = "render the show at F x 1920x810 (0.25 to 2, default 1), or at the screen's own width "
                  "('screen'); also for --capture{record:, --record} and --benchmark. Without a GPU use --scale "
                  "0.5 or lower",
          .manual = "Render the show's targets at *F* times 1920x810 (0.25 to 2, default 1), or at the screen's "
                    "own letterbox size with `screen`; for the show, --capture (also with --node){record:, "
                    "--record} and --benchmark. Without a GPU use `--scale 0.5` or lower."},
         setting(true, [](const std::string& v, Options& o) -> std::string {
             double d = 0;
             // The word is tried before the number. It is stored as fitScreen with a factor of 1,
             // and --mode's check reads that flag to allow --mode beside --node.
             if (v == "screen") {
                 o.scale = RenderScale{true, 1.0};
                 return {};
             }
             // Both bounds are included, so 0.25 and 2 are accepted. Zero and negative factors
             // fall below the minimum and need no test of their own.
             if (!parseDouble(v, &d) || d < kMinRenderScale || d > kMaxRenderScale)
                 return "needs a factor from 0.25 to 2 or 'screen', got " + quoted(v);
             o.scale = RenderScale{false, d};
             return {};
         }, kDrawsTheShow, "the show, --capture, --record or --benchmark")},
        {"--list-modes",
         {.group = Group::Show,
          .help = "print the modes the display offers, as --mode takes them (the dialog's list), and exit",
          .manual = "Print the display modes the dialog offers, one a line as --mode takes them (`1920x1080`), "
                    "and exit."},
         {false, modeSwitch(RunMode::ListModes), true}},

        {"--capture",
         {.group = Group::Offline,
          .value = "DIR|-",
          .help = "frames as PNGs frame-000000.png... and the music's range as audio.wav in DIR (- writes raw "
                  "RGBA pictures to standard output); needs --mode WxH and --frames N or --duration SECONDS; "
                  "--fps N (default 60), --start SECONDS",
          .manual = "Render frames offline on a fixed clock: frame *k* shows the music position *START* + *k* / "
                    "*FPS*, however long it takes to draw. Into *DIR* go *frame-000000.png*, *frame-000001.png*, "
                    "... (RGB, exactly the --mode size, letterboxed as on screen) and *audio.wav*, the music of "
                    "exactly the captured range (44100 Hz, 16-bit), written once the frames are done, so a capture "
                    "that cannot start leaves nothing behind. With `-` the frames go to standard output as raw "
                    "RGBA, top row first, and nothing else (no sound); standard output must not be a terminal. "
                    "Needs --mode and one of --frames and --duration. A folder that already holds frames or an "
                    "*audio.wav* from an earlier capture is refused, unless --overwrite is given. If a frame "
                    "cannot be written (a full disk, say), the capture stops with one line; the frames written "
                    "before stay, with the *audio.wav* of their range."},
         withCheck({true, text(&Options::captureDir, "a directory or -", RunMode::Capture), true},
                   [](const Options& o) { return fixedClockRun(o, "--capture"); })},
        {"--fps",
         {.group = Group::Offline,
          .value = "N",
          .manual = "Frames per second of the capture's fixed clock (above 0; default 60)."},
         setting(true, number(&Options::fps, "a number above 0", [](double d) { return d > 0; }), kFixedClock,
                 "--capture or --record")},
        {"--frames",
         {.group = Group::Offline,
          .value = "N",
          .manual = "Number of frames to capture or to time with --benchmark."},
         withCheck(setting(true, [](const std::string& v, Options& o) -> std::string {
             // The rule against --duration hangs on this option alone. A check runs once
             // everything is read and looks at both fields, so the pair is caught in either order
             // and a second check on --duration would add nothing.
             long n = 0;
             if (!parseLong(v, &n) || n < 1 || n > kMaxFrameNumber)
                 return "needs a whole number from 1 to " + std::to_string(kMaxFrameNumber) +
                        ", got " + quoted(v);
             o.frames = n;
             return {};
         }, kFixedClock | bit(RunMode::Benchmark), "--capture, --record or --benchmark"),
                   refuseWhen([](const Options& o) { return o.durationSeconds.has_value(); },
                              "--frames and --duration cannot be combined"))},
        {"--duration",
         {.group = Group::Offline,
          .value = "SECONDS",
          .manual = "Capture this much show time instead of a number of frames."},
         setting(true, number(&Options::durationSeconds, "seconds above 0", [](double d) { return d > 0; }),
                 kFixedClock, "--capture or --record")},
        {"--overwrite",
         {.group = Group::Offline,
          .help = "with --capture DIR: replace the frames and audio.wav of an earlier capture there; "
                  "{record:with --record FILE: replace FILE; }with --export-project or --pack: replace their "
                  "files (without it each is refused)",
          .manual = "With --capture DIR: first remove the *frame-\\*.png* files and the *audio.wav* of an "
                    "earlier capture from *DIR* (one line says how many), so that the folder holds exactly the "
                    "new capture.{record: With --record FILE: replace an existing *FILE*.} With --export-project "
                    "or --pack: replace the files they would write that exist already."},
         withCheck(setting(false, flag(&Options::overwrite),
                           kFixedClock | bit(RunMode::ExportProject) | bit(RunMode::Pack),
                           "--capture DIR, --record FILE, --export-project or --pack"),
                   refuseWhen([](const Options& o) { return o.captureDir == "-"; },
                              "--overwrite goes with --capture DIR or --record FILE, not with "
                              "--capture - (nothing is replaced on standard output)"))},
        {"--node",
         {.group = Group::Offline,
          .value = "N",
          .help = "with --capture DIR: node N's first texture output at its own size instead of the screen "
                  "(--mode only with --scale screen, whose letterbox sizes the stages)",
          .manual = "With --capture DIR: write node *N*'s first texture output (RGB, each channel clamped to "
                    "0..1) at the node's own size instead of the screen, to see one stage of the show. The "
                    "stages' size does not follow the screen's, so --mode is refused here, except with `--scale "
                    "screen`, where its letterbox sizes them. A node without a texture output is refused with "
                    "the list of those that have one."},
         withCheck(setting(true, [](const std::string& v, Options& o) -> std::string {
             // Tests the range and nothing more: whether the show has such a node is not known
             // while arguments are read. Node 0 is valid, so "not given" is told by the empty
             // optional and not by a zero.
             long n = 0;
             if (!parseLong(v, &n) || n < 0 || n > 32767)
                 return "needs a node number from 0 to 32767, got " + quoted(v);
             o.captureNode = static_cast<int>(n);
             return {};
         }, bit(RunMode::Capture), "--capture DIR"),
                   refuseWhen([](const Options& o) { return o.captureDir == "-"; },
                              "--node goes with --capture DIR, not with --capture - (it writes PNG "
                              "files of the node's own size)"))},
        {"--record",
         {.group = Group::Offline,
          .value = "FILE",
          .help = "the frames of --capture and the music encoded into one file: .mp4 (H.264, AAC), .mkv (H.264, "
                  "FLAC) or .webm (VP9, Opus); --mode, --frames or --duration, --fps, --start and --scale as for "
                  "--capture, and",
          .manual = "The frames of --capture and the music of the same range, encoded into one video file chosen "
                    "by its extension: *.mp4* (H.264 and AAC), *.mkv* (H.264 and FLAC) or *.webm* (VP9 and "
                    "Opus). Takes the options of --capture except --node, which it refuses. The file is written "
                    "as *FILE.partial* and renamed only when complete. An existing *FILE* is refused unless "
                    "--overwrite is given.",
          .needs = Feature::Record},
         withCheck({true, [](const std::string& v, Options& o) -> std::string {
             if (v.empty())
                 return "needs a file name";
             // The extension decides the container, so a name without a known one is refused
             // during parsing, before the mode is set or anything is drawn.
             if (!containerForFileName(v))
                 return "cannot tell the kind of video from " + quoted(v) + "; name it .mp4, .mkv or .webm";
             o.recordFile = v;
             o.mode = RunMode::Record;
             return {};
         }, true}, [](const Options& o) -> std::string {
             // Runs first because the lines after it read displayMode. fixedClockRun would let a
             // missing --mode pass when a node is given, but --node does not apply to Record and
             // the parser's mode loop has refused it before any check runs. The size is therefore
             // present here.
             if (std::string refusal = fixedClockRun(o, "--record"); !refusal.empty())
                 return refusal;
             // 4:2:0 pictures have one colour sample per 2x2 pixels; H.264
             // takes even sizes only.
             if (o.displayMode->width % 2 != 0 || o.displayMode->height % 2 != 0)
                 return "--record needs an even width and height for a video, not " +
                        std::to_string(o.displayMode->width) + "x" + std::to_string(o.displayMode->height);
             // 1920x1080 gets this far. 853x480 does not, because 853 leaves a remainder of 1.
             return {};
         })},
        {"--quality",
         {.group = Group::Offline,
          .value = "Q",
          .help = "0..100, higher is better (default 65; 100 is lossless H.264, which many players cannot decode)",
          .manual = "Quality of --record's picture, 0 to 100, higher is better (default 65). 100 is lossless: for "
                    "H.264 that is the High 4:4:4 Predictive profile, which many players and browsers cannot "
                    "decode; 99 and below play everywhere H.264 does.",
          .needs = Feature::Record},
         setting(true, [](const std::string& v, Options& o) -> std::string {
             // Both ends are included. The field is written only when the option is given, so the
             // default that the help names is not set here.
             long n = 0;
             if (!parseLong(v, &n) || n < 0 || n > 100)
                 return "needs a whole number from 0 to 100, got " + quoted(v);
             o.quality = static_cast<int>(n);
             return {};
         }, bit(RunMode::Record), "--record FILE")},
        {"--inspect",
         {.group = Group::Offline,
          .value = "SECONDS",
          .help = "print the graph's state at that show time: each node's outputs, name and labelled inputs, "
                  "a text row's page in view",
          .manual = "Print the graph's state at that show time (0 to 97391) and exit: a line per node with its "
                    "index, kind and outputs, then its name (from the show's file; a compiled blob keeps none), "
                    "its inputs under its kind's names with their values and links, and for a text row the "
                    "page in view; for a show with sync tracks, the row and each track's value."},
         {true, showTime(&Options::inspectSeconds, RunMode::Inspect), true}},
        {"--render-program",
         {.group = Group::Offline,
          .value = "N",
          .help = "draw fullscreen program N (8 to 41) once into a PNG; --size WxH (default 640x360), --set "
                  "NAME=VALUE (repeatable); sampler inputs see a built-in test image",
          .manual = "Draw fullscreen program *N* (8 to 41) of the shader library once into a PNG; its sampler "
                    "inputs see a built-in test image.",
          .helpHeadWith = "--out"},
         withCheck({true, [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             // The upper bound is exclusive: with 42 programs, 41 is the last number accepted. The
             // message subtracts one to show it.
             if (!parseLong(v, &n) || n < kFirstDrawableProgram || n >= kBuiltInProgramCount)
                 return "needs a fullscreen program from " + std::to_string(kFirstDrawableProgram) + " to " +
                        std::to_string(kBuiltInProgramCount - 1) + ", got " + quoted(v) +
                        " (0 to 7 need compute, tessellation, points or mesh data)";
             // Written out by hand because modeSwitch and text have no place for an integer. The
             // mode and the number are stored together, after the range test.
             o.mode = RunMode::RenderProgram;
             o.renderProgram = static_cast<int>(n);
             return {};
         }, true}, refuseWhen([](const Options& o) { return o.outFile.empty(); },
                              "--render-program needs --out FILE.png (- for standard output)"))},
        {"--out",
         {.group = Group::Offline,
          .value = "FILE|-",
          .manual = "Where --render-program writes its PNG (`-`: standard output, which must not be a terminal); "
                    "required."},
         setting(true, text(&Options::outFile, "a file name"), bit(RunMode::RenderProgram), "--render-program N")},
        {"--size",
         {.group = Group::Offline,
          .value = "WxH",
          .manual = "Size of --render-program's picture (default 640x360)."},
         setting(true, size(&Options::size), bit(RunMode::RenderProgram), "--render-program N")},
        {"--set",
         {.group = Group::Offline,
          .value = "NAME=VALUE",
          .manual = "Set a uniform of the program drawn by --render-program to one to four comma-separated "
                    "numbers; may be repeated."},
         setting(true, [](const std::string& v, Options& o) -> std::string {
             // The first '=' divides name from value. In the form --set=a=1,2 the parser has
             // already cut at its own first '=', so "a=1,2" arrives here and splits into "a" and
             // "1,2". An empty name or an empty value is refused.
             size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                 return "needs NAME=VALUE, got " + quoted(v);
             // Appended in the order given, with repeated names kept. The value stays text at this
             // point; that it holds one to four numbers is not checked here.
             o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return {};
         }, bit(RunMode::RenderProgram), "--render-program N", true)},
        {"--benchmark",
         {.group = Group::Offline,
          .help = "time frames and passes and print a table; --mode WxH, --frames N, --scale, --json FILE",
          .manual = "Render the show offscreen at moments spread over its cycle and print the time to the first "
                    "frame, the frame time and the GPU time of every drawing node."},
         {false, modeSwitch(RunMode::Benchmark), true}},
        {"--json",
         {.group = Group::Offline,
          .value = "FILE",
          .manual = "Also write the figures of --benchmark or --measure-clock as JSON. Whether the file can be "
                    "written is checked before the measuring starts."},
         setting(true, text(&Options::jsonFile, "a file name"), bit(RunMode::Benchmark) | bit(RunMode::MeasureClock),
                 "--benchmark or --measure-clock")},
        {"--measure-clock",
         {.group = Group::Offline,
          .value = "SECONDS",
          .help = "sample the show's clock for SECONDS (default 5) and print its jitter and drift; --silent, "
                  "--json FILE",
          .manual = "Open the sound device as the show does, sample the show's clock for *SECONDS* (default 5) "
                    "and print its smoothness: driver, buffer, latency, jitter, backward steps, rate and distance "
                    "from the device's position (--json FILE writes the same). Needs no display."},
         {true, [](const std::string& v, Options& o) -> std::string {
             // The value may be left out, and an empty one keeps these 5 seconds.
             // "--measure-clock=" therefore means the same as the bare option.
             double d = 5.0;
             // Zero is excluded and 3600 is included. The empty string has to be let past first,
             // because parseDouble would refuse it.
             if (!v.empty() && (!parseDouble(v, &d) || d <= 0 || d > 3600))
                 return "needs seconds above 0 (at most 3600), got " + quoted(v);
             o.mode = RunMode::MeasureClock;
             o.measureClockSeconds = d;
             return {};
         }, true, false, true}},

        {"--project",
         {.group = Group::Makers,
          .value = "FILE",
          .help = "play another show: a .vxshow file (see --export-project) or a project blob; for the show, "
                  "--capture, {record:--record, }--inspect, --benchmark, --export-project and --pack",
          .manual = "Play another show instead of the invitation: a readable *.vxshow* file (as --export-project "
                    "writes) or a binary project blob. Goes with the show, --capture,{record: --record,} "
                    "--inspect, --benchmark, --export-project and --pack. A file that does not load stops the "
                    "start with one line naming the file and the place in it (line and column, or the node, clip "
                    "and field), status 2."},
         setting(true, text(&Options::projectFile, "a .vxshow file or a project blob"),
                 bit(RunMode::Show) | kFixedClock | bit(RunMode::Inspect) | bit(RunMode::Benchmark) |
                     bit(RunMode::ExportProject) | bit(RunMode::Pack),
                 "the show, --capture, --record, --inspect, --benchmark, --export-project or --pack")},
        {"--export-project",
         {.group = Group::Makers,
          .value = "FILE|-",
          .help = "write the show's project (the invitation, or --project's) as readable .vxshow text and exit "
                  "(- : to standard output); a show with sync tracks also writes its .rocket file beside it. "
                  "Existing files are refused unless --overwrite",
          .manual = "Write the show's project (the invitation as its commented source file, or the one of "
                    "--project) as *.vxshow* text and exit; `-` writes it to standard output. A show with sync "
                    "tracks also writes its keys into the *.rocket* file its `sync` section names, beside *FILE*. "
                    "A file that exists already is refused unless --overwrite is given."},
         {true, text(&Options::exportFile, "a file name or -", RunMode::ExportProject), true}},
        {"--watch",
         {.group = Group::Makers,
          .help = "with the show: reload --project FILE and the shaders in --shader-dir DIR when they change on "
                  "disk, at the same time",
          .manual = "With the show: when the --project file or a shader in --shader-dir changes on disk, load it "
                    "again at the current show time without restarting the music. A file or shader that fails "
                    "keeps the last good one running and shows the whole error in a panel over the picture, and "
                    "once on standard error, until a good save. Paused or playing, a save shows at once.",
          .needs = Feature::Watch},
         withCheck(setting(false, flag(&Options::watch), bit(RunMode::Show), "the live show"),
                   refuseWhen([](const Options& o) { return o.projectFile.empty() && o.shaderDir.empty(); },
                              "--watch needs --project FILE or --shader-dir DIR to watch"))},
        {"--shader-dir",
         {.group = Group::Makers,
          .value = "DIR",
          .help = "shader sources named as in shaders/ (the prelude pieces in DIR/prelude/) that take the place "
                  "of the built-in ones, for the show, --capture, {record:--record, }--benchmark and "
                  "--render-program{watch:; with --watch, followed on every save}",
          .manual = "Shader sources named as in the source tree's *shaders/* folder (*program33.frag*, ...; the "
                    "prelude pieces in *DIR*`/prelude/`) that take the place of the built-in ones from the first "
                    "frame, for the show, --capture,{record: --record,} --benchmark and --render-program{watch:; "
                    "with --watch, compiled again on every save}."},
         setting(true, text(&Options::shaderDir, "a directory"), kDrawsTheShow | bit(RunMode::RenderProgram),
                 "the show, --capture, --record, --benchmark or --render-program")},
        {"--sync",
         {.group = Group::Makers,
          .value = "HOST:PORT",
          .help = "with the show: a sync editor there (default 127.0.0.1:1338) drives the show's sync tracks, "
                  "its pause and its row; its save writes the keys into the show's .rocket file",
          .manual = "With the show: let a sync editor (a tracker of named tracks in rows, such as the two free "
                    "editors demo makers use) drive the show, at *HOST*`:`*PORT* (default 127.0.0.1:1338). The "
                    "show must have a `sync` section. The player asks for every track of the show; keys set in "
                    "the editor show in the next frame, the editor's pause and row move picture and music, the "
                    "player's row follows the music into the editor, and the editor's save writes the keys into "
                    "the show's *.rocket* file. Without an editor the show plays on with the keys it has and the "
                    "player connects again every second; `SYNC:` lines on standard error say what happened."},
         [] {
             // A lambda called on the spot, since `setting` has no parameter for an optional value
             // and the table is one initialiser: the rule is built, adjusted and returned within
             // the entry.
             OptionRule rule = setting(true, [](const std::string& v, Options& o) -> std::string {
                 std::string host;
                 uint16_t port = 0;
                 // Called to validate the text. The host and port it finds are dropped, and the
                 // options keep the address as a string.
                 if (!parseSyncAddress(v, &host, &port))
                     return "needs HOST:PORT (a port from 1 to 65535; an IPv6 address in brackets), got " + quoted(v);
                 // The bare option arrives as an empty value and is stored as the default address.
                 // A non-empty syncAddress thus shows that --sync was given at all.
                 o.syncAddress = v.empty() ? std::string(kDefaultSyncAddress) : v;
                 return {};
             }, bit(RunMode::Show), "the live show");
             // Lets "--sync --windowed" use the default address, while "--sync HOST:PORT" still
             // takes the next argument.
             rule.valueOptional = true;
             return rule;
         }()},

        {"--edit",
         {.group = Group::Makers,
          .help = "with the show: start with the editor open (F2 opens and closes it in any show); its panels' "
                  "places are kept in the user's configuration folder",
          .manual = "With the show: start with the show's editor open over the picture (F2 opens and closes it in "
                    "any show, windowed or fullscreen). While it is open the mouse cursor shows, and a key typed "
                    "into one of its fields does not reach the show. Its panels: *Problems*, what does not load "
                    "(as the panel over the picture shows it) and the result of a save; *Graph*, the nodes as a "
                    "list and as boxes linked by curves, each that ran this frame marked with its time; *Node*, "
                    "the selected node's inputs, a constant as a drag or a colour picker; *Time line*, the music's "
                    "waveform with the play head, the beat grid, a section A-B that picture and music loop over, "
                    "and the bookmarks (see docs/live-editing.md); *Curves*, a ClipNode's keyed tracks as curves "
                    "to edit; *Text*, a TextNode's pages to edit, checked as the loader checks them; *Preview*, a "
                    "node's texture or values, live. Ctrl+Z undoes, "
                    "Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves the show file (only the values that changed "
                    "are rewritten; a show without one asks for a name). The panels' places are kept in "
                    "*vantorix/editor.ini* under the user's configuration folder ($XDG_CONFIG_HOME, else "
                    "*~/.config*; %APPDATA% on Windows), never beside the show.",
          .needs = Feature::Editor},
         setting(false, flag(&Options::edit), bit(RunMode::Show), "the live show")},

        {"--pack",
         {.group = Group::Release,
          .value = "OUT",
          .help = "write OUT, a copy of this program that plays that show and its music by itself from any folder "
                  "(with this one's options{watch:, but --watch}); an existing OUT is refused unless --overwrite",
          .manual = "Write *OUT*, a copy of this program that plays the show of --project FILE (its sync keys and "
                    "title included) and its music by itself, from any folder: the compiled show and the two "
                    "music files follow the program's own bytes, with a trailer holding their sizes and a "
                    "checksum. The packed program takes every option of this one{watch: but --watch}; a pair of "
                    "music files in its working directory does not replace its own. Packing a packed program "
                    "replaces its show and music. An existing *OUT* is refused unless --overwrite is given.",
          .helpHeadWith = "--project"},
         withCheck({true, text(&Options::packFile, "a file name", RunMode::Pack), true},
                   refuseWhen([](const Options& o) { return o.projectFile.empty(); },
                              "--pack needs --project FILE, the show to pack"))},
        {"--music",
         {.group = Group::Release,
          .value = "DIR",
          .help = "with --pack: intro.ogg and loop.ogg from DIR (without it, the music the show would play)",
          .manual = "With --pack: pack *DIR/intro.ogg* and *DIR/loop.ogg* (without it, the pair the show would "
                    "play, found where the player looks for its music). Music that does not play is refused."},
         setting(true, text(&Options::musicDir, "a directory"), bit(RunMode::Pack), "--pack OUT")},

        {"--verbose",
         {.group = Group::General,
          .help = "say more: where the music and the font came from, the frame pacing, each key's effect, "
                  "{record:FFmpeg's log with --record, }and the sound and video libraries' own messages",
          .manual = "Say more: which music pair was taken (every mode that plays or captures music); in the show, "
                    "the font face, the frame pacing asked for and the effect of each key (`KEYS:` lines);"
                    "{record: with --record, the encoder's own log;} and the sound and video libraries' own "
                    "messages, which are otherwise kept quiet."},
         {false, flag(&Options::verbose)}},
        {"--help",
         {.group = Group::General, .help = "this text", .manual = "Print the list of options and exit."},
         {false, modeSwitch(RunMode::Help), true}},
        {"--version",
         {.group = Group::General,
          .help = "the version",
          .manual = "Print the version and exit. A packed program prints its show's title (or its file's name) "
                    "first, then the version of the player it was packed with."},
         {false, modeSwitch(RunMode::Version), true}},
    };
    return table;
}

// Finds the entry whose name equals the text, case and dashes included, or returns nullptr. The
// "=value" part must be cut off beforehand. The search is linear, which is enough for a table of
// this size.
const OptionEntry* findOption(const std::string& name)
{
    for (const OptionEntry& entry : optionTable())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

}  // namespace

namespace {

// The words that go with a feature some builds lack: the key that marks its parts in the help
// texts, the note for the Markdown page and the parser's refusal.
struct FeatureNote {
    Feature feature;
    const char* name;     // as a text's {name:...} part says it
    const char* note;     // the Markdown page's word on the builds without it
    const char* lacking;  // the parser's word on an option a build without it is given
    // Used when the build is a release and this is set; otherwise `lacking` serves both cases. Of
    // the rows below, Record has one.
    const char* releaseLacking = nullptr;  // that word in a release, when it differs
};

// Feature::Every has no row, because an option needing nothing special is not refused and gets no
// note. Another feature needs a row here, a case in `has` and a field in BuildFeatures.
const FeatureNote kFeatures[] = {
    {Feature::Record, "record", "(Not in a build without FFmpeg's libraries, such as the Windows one.)",
     "this build of vantorix cannot record video (it has no FFmpeg); use --capture DIR and encode the frames "
     "with ffmpeg",
     "a release of vantorix records nothing (the maker's player records, with FFmpeg); use --capture DIR and "
     "encode the frames with ffmpeg"},
    {Feature::Watch, "watch", "(Not in the Windows build, which watches no files.)",
     "this build of vantorix watches no files (the Linux build follows them with inotify); start the show "
     "again after a save"},
    {Feature::Editor, "editor", "(Not in a release, which has no editor.)",
     "a release of vantorix has no editor; the maker's player has it"},
};

// Answers whether this build offers what an option or a part of a text needs. Every leaves the
// switch and counts as present.
bool has(const BuildFeatures& features, Feature needs)
{
    switch (needs) {
    case Feature::Record:
        return features.record;
    case Feature::Watch:
        return features.watch;
    case Feature::Editor:
        return features.editor;
    case Feature::Every:
        break;
    }
    return true;
}

}  // namespace

// Expects the arguments without the program's name, since the first element is read like the
// others. It stops at the first problem with ok false and one line in error; the options then hold
// whatever was read before it and should not be used.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, const BuildFeatures& features)
{
    ParsedCommandLine r;
    Options& o = r.options;
    std::string modeOption;  // the option that chose a mode other than the show
    std::set<std::string> seen;
    // Remembers what the user typed, because Options alone cannot tell a given option from a
    // default. The second pass reports in this order, so the first offending option on the command
    // line is the one named.
    std::vector<std::string> given;  // every option, in order
    // Fills in the shared result and returns a copy of it, so an error path can be a single return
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
        // An argument that starts with two dashes and holds '=' carries its value inline:
        // "--mode=1920x1080" becomes "--mode" and "1920x1080". The cut is at the first '=', so
        // later ones stay in the value. An inline value may be empty, which is why inlineValue is
        // kept apart from value.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const OptionEntry* entry = findOption(name);
        if (!entry) {
            // A lone "-" counts as an unexpected argument and not as an option. As the value of
            // --capture or --out it does not get here, because the option before it has already
            // consumed it.
            if (arg.rfind("-", 0) == 0 && arg.size() > 1)
                // Qualified: for a std::string lvalue, argument lookup would take std::quoted.
                return fail("unknown option " + ::quoted(name) + " (see --help)");
            return fail("unexpected argument " + quoted(arg) + " (see --help)");
        }
        // Before what it would need: nothing else about it matters here.
        if (!has(features, entry->doc.needs)) {
            // Picks the refusal for the missing feature. The release wording is used when the
            // build is a release and the row has one, so Watch and Editor give the same answer in
            // both kinds of build.
            for (const FeatureNote& f : kFeatures)
                if (f.feature == entry->doc.needs)
                    return fail(name + ": " + (features.release && f.releaseLacking ? f.releaseLacking : f.lacking));
        }
        const OptionRule& rule = entry->rule;
        // Tested before takesValue, which is also true for these options. The next argument is
        // taken unless it begins with '-': "--measure-clock 10" reads 10, while "--measure-clock
        // --silent" leaves value empty and --silent for the next turn.
        if (rule.valueOptional && !inlineValue) {
            if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0)
                value = args[++i];
        } else if (rule.takesValue && !inlineValue) {
            // A required value is the next argument whatever it looks like. That is what makes
            // "--av-offset -40" and "--capture -" work.
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            value = args[++i];
        } else if (!rule.takesValue && inlineValue) {
            return fail(name + " takes no value");
        }
        // The order of the two operands matters: a repeatable name is not entered in `seen`, so
        // --set may return any number of times. insert reports false for a name that is already
        // there.
        if (!rule.repeatable && !seen.insert(name).second)
            return fail(name + " is given twice");
        if (rule.selectsMode) {
            // Both options are named in the order typed. --help and --version select modes too, so
            // even those two cannot be combined with each other or with --capture.
            if (!modeOption.empty())
                return fail(modeOption + " and " + name + " cannot be combined");
            modeOption = name;
        }
        // The handler checks the value and writes it into the options. Its text lacks the option's
        // name, which is added here; the checks further down phrase their whole message
        // themselves.
        if (std::string e = rule.handle(value, o); !e.empty())
            return fail(name + " " + e);
        // A repeated --set is entered more than once, which is harmless, as testing the same rule
        // again gives the same answer.
        given.push_back(name);
    }

    // An option that would do nothing in the mode given is refused rather
    // than ignored. Help and the version are given whatever else is there.
    if (o.mode != RunMode::Help && o.mode != RunMode::Version) {
        // This loop must finish before the checks start. Some of them read fields that are certain
        // to be set only when no given option is foreign to the mode, as --record's does with the
        // picture size.
        for (const std::string& name : given) {
            const OptionRule& rule = findOption(name)->rule;
            // Options that select a mode keep kAnyMode and pass here. --fps in the plain show
            // fails, because the bits of Capture and Record do not include Show's.
            if (rule.appliesTo & bit(o.mode))
                continue;
            std::string message = name + " goes with " + rule.goesWith;
            // Without a mode option the run is the show, and the message ends after the allowed
            // modes. With one it becomes, for example, "--fps goes with --capture or --record, not
            // with --benchmark".
            if (!modeOption.empty())
                message += ", not with " + modeOption;
            return fail(message);
        }
        // What each option asks of the others, in the order given.
        for (const std::string& name : given) {
            const OptionRule& rule = findOption(name)->rule;
            if (!rule.check)
                continue;
            // Printed without a prefix, because a check can concern several options and names them
            // itself.
            if (std::string refusal = rule.check(o); !refusal.empty())
                return fail(std::move(refusal));
        }
    }
    r.ok = true;
    return r;
}

// What --help, the man page and the Markdown page are written from the table
// with.
namespace {

// The text with its {name:...} parts kept where the build has them; a part
// of an unknown name stays as written, for the tests to see.
std::string forBuild(std::string_view text, const BuildFeatures& features)
{
    std::string out;
    size_t i = 0;
    // Copies the text up to each opening brace, then decides what to do with the part that begins
    // there. `i` marks the first character not yet copied.
    for (size_t open; (open = text.find('{', i)) != std::string_view::npos;) {
        out += text.substr(i, open - i);
        // The closing brace is the first one after the opening, so parts cannot be nested.
        const size_t colon = text.find(':', open), close = text.find('}', open);
        const FeatureNote* part = nullptr;
        // The colon must come before the closing brace, and the characters between brace and colon
        // must equal a feature's name. A missing colon gives npos, which is not less than any
        // position, so such a brace is no part.
        for (const FeatureNote& f : kFeatures)
            if (colon < close && close != std::string_view::npos && text.substr(open + 1, colon - open - 1) == f.name)
                part = &f;
        // Only the brace itself is copied and the scan goes on right behind it. The rest of the
        // unknown part then follows as ordinary text.
        if (!part) {
            out += '{';
            i = open + 1;
            continue;
        }
        // The spaces and commas belong inside the braces so that both results read well:
        // "--capture,{record: --record,} --inspect" gives "--capture, --record, --inspect" with
        // the feature and "--capture, --inspect" without it.
        if (has(features, part->feature))
            out += text.substr(colon + 1, close - colon - 1);
        i = close + 1;
    }
    out += text.substr(i);
    return out;
}

// Words in lines of at most `width` characters (`firstWidth` for the first
// line); a longer word stands alone. roff's unbreakable "\\ " is no break.
std::vector<std::string> wrapped(std::string_view text, size_t firstWidth, size_t width)
{
    // Starts with one empty line, so the result is never an empty vector: an empty text comes back
    // as a single empty line.
    std::vector<std::string> lines(1);
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        // A blank with a backslash before it is part of the word, so the search moves on to the
        // next blank. This keeps an option and its value together in the man page.
        while (end != std::string_view::npos && end > 0 && text[end - 1] == '\\')
            end = text.find(' ', end + 1);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(i, end - i);
        std::string& line = lines.back();
        // The narrower first line makes room for the head of a --help row. It applies for as long
        // as there is just one line.
        const size_t room = lines.size() == 1 ? firstWidth : width;
        // The 1 is the blank between the words. With room for 10, a line of 5 takes a word of 4 (5
        // + 1 + 4 = 10), but a word of 5 makes 11 and starts a new line. An empty line accepts any
        // word, so words are never cut.
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            lines.emplace_back(word);
        } else {
            if (!line.empty())
                line += ' ';
            line += word;
        }
        // Skips the blank. After the last word this lands one past the end, which also ends the
        // loop.
        i = end + 1;
    }
    return lines;
}

// The value as the option's head shows it: [SECONDS] when it may be left out.
std::string shownValue(const OptionEntry& entry)
{
    const std::string value = entry.doc.value;
    // The brackets are added for display and are not part of the table's value. optionText
    // recognises them by the first character and takes them off again.
    return entry.rule.valueOptional ? "[" + value + "]" : value;
}

// The left side of a --help row: name, value if there is one, and the companion option with its
// own value, as in "--pack OUT --project FILE".
std::string helpHead(const OptionEntry& entry)
{
    std::string head = entry.name;
    if (*entry.doc.value)
        head += " " + shownValue(entry);
    if (entry.doc.helpHeadWith) {
        const OptionEntry* with = findOption(entry.doc.helpHeadWith);
        head += std::string(" ") + with->name + (*with->doc.value ? " " + shownValue(*with) : "");
    }
    return head;
}

enum class Format { Roff, Markdown };

// Protects plain text from being read as markup. It must see each text once and before any markup
// is added, since a second pass would escape the backslashes of the first.
std::string escaped(std::string_view text, Format format)
{
    std::string out;
    for (char c : text) {
        // In roff a bare '-' may be set as a hyphen, which breaks a copied option, so it becomes
        // \- and a backslash becomes \e. Markdown gets a backslash before the characters that
        // would otherwise start emphasis, code or a tag.
        if (format == Format::Roff && c == '-')
            out += "\\-";
        else if (format == Format::Roff && c == '\\')
            out += "\\e";
        else if (format == Format::Markdown && std::string_view("\\`*_<>").find(c) != std::string_view::npos)
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// An option, with a value when given ("DIR", "[SECONDS]"): in roff the
// value's capitals are to be replaced (italic), the rest is typed (bold).
std::string optionText(const OptionEntry& entry, std::string_view value, Format format)
{
    // The whole option goes into a code span, where Markdown takes characters literally, so
    // nothing is escaped.
    if (format == Format::Markdown)
        return "`" + std::string(entry.name) + (value.empty() ? "" : " ") + std::string(value) + "`";
    std::string out = "\\fB" + escaped(entry.name, format) + "\\fR";
    if (value.empty())
        return out;
    // The brackets are removed before the loop and written back around the value in roman, because
    // inside the loop they would be set in bold like typed text.
    const bool optional = value.front() == '[';
    if (optional)
        value = value.substr(1, value.size() - 2);
    out += optional ? "\\ [" : "\\ ";  // no line ends between the two
    // Tracks the font in force so that a change is written only where the kind of character
    // changes. It begins as roman because the name has just ended with \fR.
    char font = 'R';
    for (char c : value) {
        // The bar between choices is roman, capitals are italic and the rest is bold. "DIR|-"
        // becomes \fIDIR\fR|\fB\-\fR, and in "WxH" the x is bold between two italic letters.
        const char wanted = c == '|' ? 'R' : (c >= 'A' && c <= 'Z') ? 'I' : 'B';
        if (wanted != font)
            out += std::string("\\f") + wanted;
        font = wanted;
        out += escaped(std::string_view(&c, 1), format);
    }
    // Returns to roman unless the value already ended in it, so the text that follows does not
    // inherit the font.
    return out + (font == 'R' ? "" : "\\fR") + (optional ? "]" : "");
}

// Compares ASCII ranges directly, so the answer does not depend on the locale and bytes of other
// characters count as word ends.
bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The option named at text[i] ("--capture", and "DIR" when its value
// follows), its length in `length`; nullptr when none is named there.
const OptionEntry* optionAt(std::string_view text, size_t i, size_t* length, std::string* value)
{
    // Demands two dashes and a lower-case letter, with neither a word character nor another dash
    // in front. That keeps a match from starting in the middle of a longer word or a row of
    // dashes.
    if (text.substr(i, 2) != "--" || i + 2 >= text.size() || text[i + 2] < 'a' || text[i + 2] > 'z' ||
        (i > 0 && (isWordCharacter(text[i - 1]) || text[i - 1] == '-')))
        return nullptr;
    size_t end = i + 2;
    // Takes the longest run of letters, digits and dashes and looks it up as a whole, so a longer
    // name is not mistaken for a shorter one it begins with.
    while (end < text.size() && (isWordCharacter(text[end]) || text[end] == '-'))
        ++end;
    // Drops dashes that belong to the sentence. The loop stops at the latest at the letter that
    // was required after the two leading dashes.
    while (text[end - 1] == '-')
        --end;
    const OptionEntry* entry = findOption(std::string(text.substr(i, end - i)));
    if (!entry)
        return nullptr;
    *length = end - i;
    value->clear();
    // An option without a value, or one not followed by a blank, is reported by its name alone
    // with `value` empty.
    if (!*entry->doc.value || end >= text.size() || text[end] != ' ')
        return entry;
    // The whole value ("DIR|-"), else one of its choices ("DIR").
    std::vector<std::string_view> choices = {entry->doc.value};
    // Splits the value at its bars: "DIR|-" adds "DIR" and "-" behind the full form. The full form
    // stands first so that it wins over its own beginning.
    for (std::string_view rest = entry->doc.value; !rest.empty();) {
        const size_t bar = std::min(rest.find('|'), rest.size());
        choices.push_back(rest.substr(0, bar));
        // The min keeps the start within the string after the last choice, where substr would
        // otherwise throw; the empty rest then ends the loop.
        rest = rest.substr(std::min(bar + 1, rest.size()));
    }
    for (std::string_view choice : choices) {
        const size_t after = end + 1 + choice.size();
        // The placeholder must match exactly and must not run on into a longer word. For
        // "--capture DIR:" the name has 9 characters, the blank 1 and DIR 3, so length is 13. A
        // concrete value such as 1920x1080 does not match and stays ordinary text.
        if (text.substr(end + 1, choice.size()) == choice && (after >= text.size() || !isWordCharacter(text[after]))) {
            *length = after - i;
            *value = choice;
            break;
        }
    }
    return entry;
}

constexpr size_t kHelpWidth = 88;
// The column, counted from 0, where the descriptions begin, which leaves 88 - 27 = 61 characters
// for each continued line.
constexpr size_t kHelpTextColumn = 27;
// A control character that stands in for a blank while a text is being wrapped, since `wrapped`
// breaks at real blanks only. It must not occur in the help texts, because it is turned back into
// a blank before printing.
constexpr char kUnbreakable = '\x1f';  // a space no line ends at

// A row of --help: the head, and the text in a column beside it (below it
// when the head does not leave room).
void addHelpRow(std::string& out, const std::string& head, std::string_view text)
{
    std::string lead = "  " + head;
    // "  --capture DIR|-" is 17 characters long and shares its line with the text. "
    // --render-program N --out FILE|-" is 33, so it gets a line of its own and the text starts
    // below it.
    if (lead.size() > kHelpTextColumn) {
        out += lead + "\n";
        lead.clear();
    }
    // Pads to the text column with at least one blank after the head. A lead of exactly 27 grows
    // to 28, and the first line's width is computed from the real length, so it still ends in
    // time.
    lead.resize(std::max(lead.size() + 1, kHelpTextColumn), ' ');
    // An option stays on one line with its value ("--size WxH").
    std::string kept(text);
    for (size_t i = 0, length = 0; i < kept.size(); ++i) {
        std::string value;
        // Finds the blank in front of the value by counting back from the end of the match. For
        // "--size WxH" that is 10 - 3 - 1 = 6, the position right after the name.
        if (optionAt(kept, i, &length, &value) && !value.empty())
            kept[i + length - value.size() - 1] = kUnbreakable;
    }
    std::vector<std::string> lines = wrapped(kept, kHelpWidth - lead.size(), kHelpWidth - kHelpTextColumn);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::replace(lines[i].begin(), lines[i].end(), kUnbreakable, ' ');
        out += (i == 0 ? lead : std::string(kHelpTextColumn, ' ')) + lines[i] + "\n";
    }
}

// A text marked up as the table's manual texts are, for the man page or the
// Markdown page.
std::string rendered(std::string_view text, Format format)
{
    // `plain` gathers unmarked characters and is escaped in one go by flush. Each branch that
    // writes markup calls flush first, or the text before it would come out after it.
    std::string out, plain;
    auto flush = [&] {
        out += escaped(plain, format);
        plain.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // The character after a backslash is taken as plain text and cannot open a placeholder or
        // a typed passage. A backslash at the very end of the text is kept as it is.
        if (c == '\\' && i + 1 < text.size()) {
            plain += text[i + 1];
            i += 2;
            continue;
        }
        if (c == '*' || c == '`') {
            std::string inner;
            size_t j = i + 1;
            for (; j < text.size() && text[j] != c; ++j) {
                // An escaped character inside a marked passage does not close it, which is how the
                // name with the literal asterisk in --overwrite's manual stays in one piece.
                if (text[j] == '\\' && j + 1 < text.size())
                    ++j;
                inner += text[j];
            }
            // Without a closing mark the opening one is an ordinary character: control falls
            // through to the end of the loop and copies it.
            if (j < text.size()) {
                flush();
                const bool typed = c == '`';
                // A typed passage becomes a Markdown code span and needs no escaping, while a
                // placeholder is emphasised and does. In roff both are escaped and differ in the
                // font, bold or italic.
                if (format == Format::Markdown)
                    out += typed ? "`" + inner + "`" : "*" + escaped(inner, format) + "*";
                else
                    out += std::string(typed ? "\\fB" : "\\fI") + escaped(inner, format) + "\\fR";
                i = j + 1;
                continue;
            }
        }
        size_t length = 0;
        std::string value;
        // Reached outside marked passages only, so an option inside backquotes is shown as typed
        // text. The whole match is skipped, its value included, so the value is not handled a
        // second time.
        if (const OptionEntry* entry = optionAt(text, i, &length, &value)) {
            flush();
            out += optionText(*entry, value, format);
            i += length;
            continue;
        }
        plain += c;
        ++i;
    }
    flush();
    return out;
}

// A paragraph of roff in lines of at most 80 characters, none of them read
// as a request.
void addRoffText(std::string& out, std::string_view text)
{
    // A roff line that starts with a dot or an apostrophe would be taken as a request; \& prints
    // nothing and moves that character off the first place. The width counts the escapes as well.
    // The text must not be empty, because front() needs a character.
    for (std::string& line : wrapped(text, 80, 80))
        out += (line.front() == '.' || line.front() == '\'' ? "\\&" : "") + line + "\n";
}

std::string manualText(const OptionEntry& entry)
{
    if (entry.doc.manual)
        return entry.doc.manual;
    // Falls back to the short help text, turned into a sentence: "play without sound..." gets a
    // capital P and a final period. Help texts used this way should therefore not end in a period
    // themselves.
    std::string sentence = entry.doc.help;
    if (sentence.front() >= 'a' && sentence.front() <= 'z')
        sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
    return sentence + ".";
}

// The rule on the options that select a mode, marked up.
std::string modeRule(const BuildFeatures& features)
{
    // Collects the options whose rule selects a mode, in table order and limited to what the build
    // has, so the sentence follows the table without being edited. The names are left unmarked
    // because `rendered` recognises them.
    std::vector<const char*> names;
    for (const OptionEntry& entry : optionTable())
        if (entry.rule.selectsMode && has(features, entry.doc.needs))
            names.push_back(entry.name);
    std::string text = "At most one of ";
    // Nothing goes before the first name, " and " before the last and a comma before the others:
    // "A, B and C".
    for (size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text + " may be given: each is a mode of its own.";
}

}  // namespace

// Returns the names as a plain list, without markup, for use inside another sentence. They come
// from the table with the same feature test as the other lists, so a build without recording does
// not name --record.
std::string modesWithoutDisplay(const BuildFeatures& features)
{
    // Every mode but the display's own mode list; --help and --version go
    // without saying.
    std::vector<std::string> names;
    for (const OptionEntry& entry : optionTable()) {
        const std::string_view name = entry.name;
        if (entry.rule.selectsMode && has(features, entry.doc.needs) && name != "--list-modes" && name != "--help" &&
            name != "--version")
            names.emplace_back(name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Builds the complete --help text. A non-empty packedShow is the name to print for a program that
// carries its own show, and it replaces the lines about the invitation and the places where music
// is looked for.
std::string usageText(const BuildFeatures& features, const std::string& packedShow)
{
    std::string text = "usage: vantorix [options]\n";
    if (packedShow.empty()) {
        for (const std::string& line :
             wrapped("Plays the Vantorix invitation. Music: " + musicPlacesText(features.xdgMusic) + ".", kHelpWidth,
                     kHelpWidth))
            text += line + "\n";
    } else {
        text += "Plays " + packedShow + ", packed into this program with its music.\n";
    }
    text += "\n";
    for (const OptionGroup& group : kGroups) {
        // A special heading already ends like a paragraph and is followed by a blank line; a plain
        // title gets a colon and its rows follow directly.
        text += group.helpHeading ? std::string(group.helpHeading) + "\n\n" : std::string(group.title) + ":\n";
        if (group.noOption)
            addHelpRow(text, "(no option)", group.noOption);
        // Options without help text have no row, since the row of another option mentions them.
        // The texts go through forBuild first, so that wrapping measures the words that are really
        // printed.
        for (const OptionEntry& entry : optionTable())
            if (entry.doc.group == group.group && entry.doc.help && has(features, entry.doc.needs))
                addHelpRow(text, helpHead(entry), forBuild(entry.doc.help, features));
        text += "\n";
    }
    text +=
        "Keys in the show: Space pause/resume, Left/Right seek -5/+5 s, Down/Up -30/+30 s,\n"
        "Home back to the start, Tab time line on/off, Escape end.\n";
    return text;
}

// Writes the option part of the man page for one build: the rule about modes, then a subsection
// for each group with a tagged paragraph for each option the build has.
std::string roffOptionList(const BuildFeatures& features)
{
    std::string out;
    addRoffText(out, rendered(modeRule(features), Format::Roff));
    for (const OptionGroup& group : kGroups) {
        out += std::string(".SS \"") + group.title + "\"\n";
        for (const OptionEntry& entry : optionTable()) {
            if (entry.doc.group != group.group || !has(features, entry.doc.needs))
                continue;
            // .TP takes the next input line as the tag and what follows as its indented text, so
            // the option's head has to stay on this one line and is not wrapped.
            out += ".TP\n" + optionText(entry, shownValue(entry), Format::Roff) + "\n";
            // The order of the calls matters. forBuild goes first because `rendered` knows nothing
            // of the braces, then the markup is turned into roff, and wrapping comes last so that
            // it can respect the unbreakable blanks.
            addRoffText(out, rendered(forBuild(manualText(entry), features), Format::Roff));
        }
    }
    return out;
}

// Takes no feature set, unlike the man page: the Markdown page serves all builds, so no option is
// left out and the limits are stated in words.
std::string markdownOptionList()
{
    // Blank lines around, apart from the page's own text.
    const BuildFeatures every;
    std::string out = "\n" + rendered(modeRule(every), Format::Markdown) + "\n";
    for (const OptionGroup& group : kGroups) {
        out += std::string("\n### ") + group.title + "\n\n";
        for (const OptionEntry& entry : optionTable()) {
            if (entry.doc.group != group.group)
                continue;
            // One list item on a single line, since Markdown does its own wrapping. Head and text
            // are rendered separately, because the head is built from the table and is not
            // marked-up text.
            out += "- " + optionText(entry, shownValue(entry), Format::Markdown) + ": " +
                   rendered(forBuild(manualText(entry), every), Format::Markdown);
            // Adds the note on builds that lack the option. An option that needs Feature::Every
            // matches no row and gets none.
            for (const FeatureNote& f : kFeatures)
                if (f.feature == entry.doc.needs)
                    out += std::string(" ") + f.note;
            out += "\n";
        }
    }
    return out + "\n";
}
