// The command line: every option, its value rules, the combinations that
// are refused, and the one-line errors.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "audio/music_location.h"
#include "unit/app/man_page_options.h"

namespace {

using Args = std::vector<std::string>;

// Each argument is followed by one space, so {"--mode", "64x36"} becomes "--mode 64x36 " with the
// space kept at the end, and an empty list becomes an empty string. The tests use it to label
// failures. It hides any global function of the same name within this namespace, which is why the
// man page test below writes ::joined when it means the other one.
std::string joined(const Args& args)
{
    std::string line;
    for (const auto& a : args)
        line += a + " ";
    return line;
}

// One accepted command line and what must hold of its options. The check runs on the parsed
// options after the parse has been asserted to succeed, so it need not look at the result's ok or
// error.
struct GoodCase {
    Args args;
    // Returns void because the ASSERT macros need a function they can return from without a value.
    // A failed ASSERT inside a check leaves that lambda alone; the loop then goes on to the next
    // case.
    std::function<void(const Options&)> check;
};

// Walks a table of command lines that must parse. A row's check looks at the fields the row is
// about and leaves the rest alone, so a new option needs a row of its own here and not a change to
// the existing ones.
TEST(CommandLine, AcceptsEveryOption)
{
    // The rows mix both ways to give a value, "--mode 1920x1080" as two arguments and
    // "--mode=640x480" as one, so the parser has to keep both working. Files and folders named
    // here need not exist: the rows look at what the parser stores, and nothing in this test opens
    // them.
    const std::vector<GoodCase> cases = {
        {{}, [](const Options& o) {
             // An empty command line is valid and means playing the show. The display mode stays
             // unset instead of getting a default size, so code after the parser can tell "not
             // given" from any given size.
             EXPECT_EQ(RunMode::Show, o.mode);
             EXPECT_FALSE(o.displayMode);
             EXPECT_FALSE(o.windowed);
             EXPECT_FALSE(o.silent);
         }},
        {{"--mode", "1920x1080"}, [](const Options& o) {
             // ASSERT and not EXPECT, because the next lines dereference the display mode; with it
             // unset they must not run.
             ASSERT_TRUE(o.displayMode);
             EXPECT_EQ(1920, o.displayMode->width);
             EXPECT_EQ(1080, o.displayMode->height);
             EXPECT_EQ(RunMode::Show, o.mode);
         }},
        {{"--mode=640x480", "--windowed"}, [](const Options& o) {
             // The joined form "--mode=640x480" has to give the same two numbers as the separate
             // form above.
             ASSERT_TRUE(o.displayMode);
             EXPECT_EQ(640, o.displayMode->width);
             EXPECT_EQ(480, o.displayMode->height);
             EXPECT_TRUE(o.windowed);
         }},
        {{"--windowed"}, [](const Options& o) {
             EXPECT_TRUE(o.windowed);
             EXPECT_FALSE(o.displayMode);
         }},
        {{"--list-modes"}, [](const Options& o) { EXPECT_EQ(RunMode::ListModes, o.mode); }},
        {{"--help"}, [](const Options& o) { EXPECT_EQ(RunMode::Help, o.mode); }},
        {{"--version"}, [](const Options& o) { EXPECT_EQ(RunMode::Version, o.mode); }},
        {{"--capture", "out", "--mode", "320x180", "--fps", "30", "--start", "4.5", "--frames", "12"},
         [](const Options& o) {
             EXPECT_EQ(RunMode::Capture, o.mode);
             EXPECT_EQ("out", o.captureDir);
             // The fallback of value_or differs from the expected number, so an option the parser
             // failed to store shows up as 0 against 30 instead of being read from an empty
             // optional. The same holds for the start and the frame count below.
             EXPECT_EQ(30.0, o.fps.value_or(0));
             EXPECT_EQ(4.5, o.startSeconds.value_or(0));
             EXPECT_EQ(12, o.frames.value_or(0));
             // A run's length is given as frames or as a duration, and the parser does not work
             // one out from the other: 12 frames at 30 fps leave the duration unset, not 0.4.
             EXPECT_FALSE(o.durationSeconds);
         }},
        {{"--capture", "-", "--mode", "64x36", "--duration", "2.5", "--fps", "29.97"}, [](const Options& o) {
             // A lone "-" is taken as the value of --capture and stored as it stands, although it
             // begins like an option.
             EXPECT_EQ("-", o.captureDir);
             EXPECT_EQ(2.5, o.durationSeconds.value_or(0));
             // 29.97 has no exact binary form, so this compares within a few units in the last
             // place. Values such as 30, 4.5 and 2.5 are exact and use plain equality.
             EXPECT_DOUBLE_EQ(29.97, o.fps.value_or(0));
         }},
        // A node preview needs no --mode: the node's texture has its own size.
        {{"--capture", "stages", "--node", "11", "--frames", "2"}, [](const Options& o) {
             EXPECT_EQ(RunMode::Capture, o.mode);
             // The fallback is -1 because node numbers start at 0; a missing value can then not
             // pass for a real node.
             EXPECT_EQ(11, o.captureNode.value_or(-1));
             EXPECT_FALSE(o.displayMode);
         }},
        {{"--record", "show.webm", "--mode", "320x180", "--duration", "2", "--quality", "80"},
         [](const Options& o) {
             // The name ends in .webm and the size 320x180 is even in both directions. Both
             // matter: the refusal table below turns away names of unknown kind and odd sizes for
             // a recording.
             EXPECT_EQ(RunMode::Record, o.mode);
             EXPECT_EQ("show.webm", o.recordFile);
             EXPECT_EQ(2.0, o.durationSeconds.value_or(0));
             EXPECT_EQ(80, o.quality.value_or(-1));
         }},
        {{"--inspect", "0"}, [](const Options& o) {
             EXPECT_EQ(RunMode::Inspect, o.mode);
             // Time 0 is a valid value, so the fallback has to be something else. With value_or(0)
             // this line would pass even if the parser had dropped the time.
             EXPECT_EQ(0.0, o.inspectSeconds.value_or(-1));
         }},
        {{"--render-program", "41", "--size", "64x32", "--out", "p.png", "--set", "a=1", "--set", "b=x=y"},
         [](const Options& o) {
             EXPECT_EQ(RunMode::RenderProgram, o.mode);
             EXPECT_EQ(41, o.renderProgram.value_or(-1));
             // Guards the two dereferences that follow. The size is a field apart from the display
             // mode, and --size fills this one.
             ASSERT_TRUE(o.size);
             EXPECT_EQ(64, o.size->width);
             EXPECT_EQ(32, o.size->height);
             EXPECT_EQ("p.png", o.outFile);
             // The count is asserted before indexing. A repeated --set adds a pair, in the order
             // given, whereas options such as --mode are refused when given twice.
             ASSERT_EQ(2u, o.sets.size());
             EXPECT_EQ("a", o.sets[0].first);
             EXPECT_EQ("1", o.sets[0].second);
             EXPECT_EQ("b", o.sets[1].first);
             EXPECT_EQ("x=y", o.sets[1].second);  // only the first '=' splits
         }},
        {{"--benchmark", "--json", "b.json", "--mode", "320x180"}, [](const Options& o) {
             EXPECT_EQ(RunMode::Benchmark, o.mode);
             // The benchmark takes --mode but needs no length: neither --frames nor --duration is
             // given in this row, unlike the rows for --capture and --record.
             EXPECT_EQ("b.json", o.jsonFile);
         }},
        {{"--av-offset", "-40", "--silent", "--verbose"}, [](const Options& o) {
             // "-40" begins with a dash but follows an option that needs a value, so it is read as
             // that value and not as an unknown option. The rows for -10000 and 10000 below are
             // the two ends of the accepted range.
             EXPECT_EQ(-40.0, o.avOffsetMs.value_or(0));
             EXPECT_TRUE(o.silent);
             EXPECT_TRUE(o.verbose);
             EXPECT_EQ(RunMode::Show, o.mode);
         }},
        {{"--av-offset=12"}, [](const Options& o) { EXPECT_EQ(12.0, o.avOffsetMs.value_or(0)); }},
        {{"--av-offset", "-10000"}, [](const Options& o) { EXPECT_EQ(-10000.0, o.avOffsetMs.value_or(0)); }},
        {{"--av-offset", "10000"}, [](const Options& o) { EXPECT_EQ(10000.0, o.avOffsetMs.value_or(0)); }},
        {{"--measure-clock"}, [](const Options& o) {
             EXPECT_EQ(RunMode::MeasureClock, o.mode);
             // Without a value the clock is measured for 5 seconds. The field holds this default
             // itself, so unlike most of the numeric options it is read here without value_or.
             EXPECT_EQ(5.0, o.measureClockSeconds);
         }},
        {{"--measure-clock", "2.5", "--json", "c.json", "--silent"}, [](const Options& o) {
             EXPECT_EQ(RunMode::MeasureClock, o.mode);
             EXPECT_EQ(2.5, o.measureClockSeconds);
             EXPECT_EQ("c.json", o.jsonFile);
             EXPECT_TRUE(o.silent);
         }},
        {{"--measure-clock", "--json", "c.json"}, [](const Options& o) {
             // The next argument is another option, so it must not be swallowed as the seconds:
             // "--json" stays an option and the default of 5 stands.
             EXPECT_EQ(5.0, o.measureClockSeconds) << "the value may be left out";
             EXPECT_EQ("c.json", o.jsonFile);
         }},
        {{"--measure-clock=1"}, [](const Options& o) { EXPECT_EQ(1.0, o.measureClockSeconds); }},
        {{}, [](const Options& o) { EXPECT_TRUE(o.vsync); }},
        {{"--vsync", "off"}, [](const Options& o) { EXPECT_FALSE(o.vsync); }},
        {{"--vsync=on"}, [](const Options& o) { EXPECT_TRUE(o.vsync); }},
        {{}, [](const Options& o) {
             EXPECT_FALSE(o.scale.fitScreen);
             // Without --scale the factor is 1 and the fit to the screen is off. "--scale screen"
             // turns on the flag instead, and its row looks at the flag alone. The rows with 0.25
             // and 2 are the two ends of the range.
             EXPECT_EQ(1.0, o.scale.factor);
         }},
        {{"--scale", "0.5"}, [](const Options& o) {
             EXPECT_FALSE(o.scale.fitScreen);
             EXPECT_EQ(0.5, o.scale.factor);
         }},
        {{"--scale=0.25", "--benchmark"}, [](const Options& o) { EXPECT_EQ(0.25, o.scale.factor); }},
        {{"--scale", "2", "--capture", "d", "--mode", "64x36", "--frames", "1"},
         [](const Options& o) { EXPECT_EQ(2.0, o.scale.factor); }},
        {{"--scale", "screen"}, [](const Options& o) { EXPECT_TRUE(o.scale.fitScreen); }},
        {{"--project", "my.vxshow"}, [](const Options& o) {
             // --project picks what is played and not how: the mode remains the show. With
             // --inspect, --benchmark or --record in the later rows it goes along with that mode.
             EXPECT_EQ(RunMode::Show, o.mode);
             EXPECT_EQ("my.vxshow", o.projectFile);
             EXPECT_FALSE(o.watch);
         }},
        {{"--project=b.bin", "--inspect", "3"}, [](const Options& o) { EXPECT_EQ("b.bin", o.projectFile); }},
        {{"--project", "s.vxshow", "--benchmark"}, [](const Options& o) { EXPECT_EQ("s.vxshow", o.projectFile); }},
        {{"--project", "s.vxshow", "--record", "a.mkv", "--mode", "64x36", "--frames", "1"},
         [](const Options& o) { EXPECT_EQ("s.vxshow", o.projectFile); }},
        {{"--export-project", "out.vxshow"}, [](const Options& o) {
             // The file to write is kept apart from the project file to read, so "--project b.bin
             // --export-project b.vxshow" can name both. Exporting without --project is accepted
             // as well.
             EXPECT_EQ(RunMode::ExportProject, o.mode);
             EXPECT_EQ("out.vxshow", o.exportFile);
         }},
        {{"--project", "b.bin", "--export-project", "b.vxshow"}, [](const Options& o) {
             EXPECT_EQ(RunMode::ExportProject, o.mode);
             EXPECT_EQ("b.bin", o.projectFile);
         }},
        {{"--project", "s.vxshow", "--watch", "--mode", "640x360", "--windowed"}, [](const Options& o) {
             EXPECT_EQ(RunMode::Show, o.mode);
             EXPECT_TRUE(o.watch);
             // Watching needs something to watch, and either a project or a shader folder will do.
             // This row gives the project alone and the next one the shader folder alone.
             EXPECT_TRUE(o.shaderDir.empty());
         }},
        {{"--watch", "--shader-dir", "my-shaders"}, [](const Options& o) {
             EXPECT_TRUE(o.watch);
             EXPECT_TRUE(o.projectFile.empty());
             EXPECT_EQ("my-shaders", o.shaderDir);
         }},
        // Every mode that draws the show takes edited shaders, and so does
        // one program's picture.
        {{"--shader-dir", "s", "--mode", "64x36"}, [](const Options& o) { EXPECT_EQ("s", o.shaderDir); }},
        {{"--shader-dir", "s", "--capture", "d", "--mode", "64x36", "--frames", "1"},
         [](const Options& o) { EXPECT_EQ(RunMode::Capture, o.mode); }},
        {{"--shader-dir", "s", "--record", "a.mkv", "--mode", "64x36", "--frames", "1"},
         [](const Options& o) { EXPECT_EQ(RunMode::Record, o.mode); }},
        {{"--shader-dir", "s", "--benchmark"}, [](const Options& o) { EXPECT_EQ(RunMode::Benchmark, o.mode); }},
        {{"--shader-dir", "s", "--render-program", "33", "--out", "p.png"},
         [](const Options& o) { EXPECT_EQ("s", o.shaderDir); }},
        {{"--export-project", "-"}, [](const Options& o) { EXPECT_EQ("-", o.exportFile); }},
    };
    // The trace names the command line in any failure below, including those raised inside the
    // check.
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        ParsedCommandLine r = parseCommandLine(c.args);
        // Ends the whole test, not just this row: options from a failed parse would tell nothing.
        // The rows after a refused one are therefore not run until it is mended.
        ASSERT_TRUE(r.ok) << r.error;
        // Hands over the options while the parse result is still alive in this pass of the loop;
        // the check gets them by reference and keeps nothing.
        c.check(r.options);
    }
}

// One command line that must be refused. The tests below share this type and its checker,
// expectRefusals, and differ in the kind of rule their tables cover.
struct BadCase {
    Args args;
    // Looked for anywhere in the message, so a row can give the whole sentence or just the part
    // that tells its rule apart. A full text pins the wording; a short one leaves the rest free to
    // change.
    const char* errorPart;  // a piece of the one-line message
};

// Each case is refused with one line holding its piece of the message.
void expectRefusals(const std::vector<BadCase>& cases)
{
    // Uses EXPECT throughout, so a row that goes wrong is reported and the remaining rows still
    // run.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        ParsedCommandLine r = parseCommandLine(c.args);
        EXPECT_FALSE(r.ok);
        // A message with the wrong reason fails here even though the command line was refused.
        // That is what pins the order of the parser's checks where more than one rule is broken.
        EXPECT_NE(std::string::npos, r.error.find(c.errorPart)) << r.error;
        // A line end anywhere fails, including one at the very end: the message is handed back
        // without it.
        EXPECT_EQ(std::string::npos, r.error.find('\n')) << r.error;
    }
}

// Covers unknown options, missing or malformed values, repeats, missing partners and modes that
// exclude each other. Options that are sound by themselves but do nothing in the given mode have
// their own table further down.
TEST(CommandLine, RefusesBadOptionsWithOneLine)
{
    // Value rules come before the rules on modes. "--fps 0" stands here without --capture or
    // --record and must still be told that it needs a number above 0; a valid "--fps 30" alone
    // gets the other message, in the table of options that do not apply. Many rows sit just past a
    // limit: 2147483648 frames, quality 101, scale 2.01, programs 7 and 42. A range that changes
    // in the parser has to change in both the rows and their texts.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--mode"}, "--mode needs a value"},
        {{"--mode", "1920"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "1920x"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "x1080"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "0x1080"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "-1920x1080"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "+1920x1080"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "1920X1080"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "99999x1080"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "1920x1080x32"}, "--mode needs WIDTHxHEIGHT"},
        {{"--mode", "640x480", "--mode", "800x600"}, "--mode is given twice"},
        {{"--windowed=1"}, "--windowed takes no value"},
        {{"--fps", "0"}, "--fps needs a number above 0, got '0'"},
        {{"--fps", "abc"}, "--fps needs a number above 0"},
        {{"--fps", "nan"}, "--fps needs a number above 0"},
        {{"--fps", "inf"}, "--fps needs a number above 0"},
        {{"--fps", "30fps"}, "--fps needs a number above 0"},
        {{"--start", "-1"}, "--start needs seconds from 0 to 97391, got '-1'"},
        {{"--frames", "0"}, "--frames needs a whole number from 1 to 2147483647"},
        {{"--frames", "2.5"}, "--frames needs a whole number from 1 to 2147483647"},
        {{"--duration", "0"}, "--duration needs seconds above 0"},
        {{"--inspect", "-0.5"}, "--inspect needs seconds from 0 to 97391"},
        {{"--render-program", "42"}, "--render-program needs a fullscreen program from 8 to 41, got '42'"},
        {{"--render-program", "-1"}, "--render-program needs a fullscreen program from 8 to 41"},
        {{"--render-program", "7"}, "--render-program needs a fullscreen program from 8 to 41, got '7' (0 to 7"},
        {{"--size", "64"}, "--size needs WIDTHxHEIGHT"},
        {{"--out", ""}, "--out needs a file name"},
        {{"--json", ""}, "--json needs a file name"},
        {{"--set", "novalue"}, "--set needs NAME=VALUE"},
        {{"--set", "=1"}, "--set needs NAME=VALUE"},
        {{"--set", "a="}, "--set needs NAME=VALUE"},
        {{"--av-offset", "soon"}, "--av-offset needs whole milliseconds"},
        {{"--av-offset", "1e10"}, "--av-offset needs whole milliseconds from -10000 to 10000, got '1e10'"},
        {{"--av-offset", "-10000.5"}, "--av-offset needs whole milliseconds from -10000 to 10000"},
        // The clock moves by whole milliseconds: 0.9 would be 0.
        {{"--av-offset", "0.9"}, "--av-offset needs whole milliseconds from -10000 to 10000, got '0.9'"},
        {{"--av-offset=12.5"}, "--av-offset needs whole milliseconds"},
        {{"--measure-clock", "0"}, "--measure-clock needs seconds above 0"},
        {{"--measure-clock=abc"}, "--measure-clock needs seconds above 0"},
        {{"--measure-clock", "--benchmark"}, "--measure-clock and --benchmark cannot be combined"},
        {{"--vsync", "maybe"}, "--vsync needs on or off, got 'maybe'"},
        {{"--vsync"}, "--vsync needs a value"},
        {{"--capture", ""}, "--capture needs a directory or -"},
        {{"--capture", "out", "--frames", "3"}, "--capture needs --mode"},
        {{"--capture", "out", "--mode", "64x36"}, "--capture needs --frames N or --duration SECONDS"},
        {{"--capture", "out", "--mode", "64x36", "--frames", "3", "--duration", "1"},
         "--frames and --duration cannot be combined"},
        {{"--capture", "a", "--inspect", "3"}, "--capture and --inspect cannot be combined"},
        {{"--node", "11"}, "--node goes with --capture DIR"},
        {{"--render-program", "12"}, "--render-program needs --out FILE.png"},
        {{"--capture", "out", "--frames", "1", "--node", "-1"}, "--node needs a node number from 0 to 32767"},
        {{"--capture", "out", "--frames", "1", "--node", "x"}, "--node needs a node number"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--record", "a.mp4", "--frames", "3"}, "--record needs --mode"},
        {{"--record", "a.mp4", "--mode", "64x36"}, "--record needs --frames N or --duration SECONDS"},
        {{"--record", "a.mp4", "--capture", "b"}, "--record and --capture cannot be combined"},
        // The kind of video is told by the name; H.264 and VP9 take even sizes.
        {{"--record", "show.avi", "--mode", "64x36", "--frames", "1"},
         "--record cannot tell the kind of video from 'show.avi'; name it .mp4, .mkv or .webm"},
        {{"--record", "show", "--mode", "64x36", "--frames", "1"}, "--record cannot tell the kind of video"},
        {{"--record", "odd.mkv", "--mode", "321x180", "--frames", "1"},
         "--record needs an even width and height for a video, not 321x180"},
        {{"--record", "odd.webm", "--mode", "320x181", "--frames", "1"}, "not 320x181"},
        {{"--frames", "2147483648", "--benchmark"}, "--frames needs a whole number from 1 to 2147483647"},
        {{"--quality", "101"}, "--quality needs a whole number from 0 to 100"},
        {{"--quality", "-1"}, "--quality needs a whole number from 0 to 100"},
        {{"--quality", "high"}, "--quality needs a whole number from 0 to 100"},
        {{"--benchmark", "--list-modes"}, "--benchmark and --list-modes cannot be combined"},
        {{"--help", "--version"}, "--help and --version cannot be combined"},
        {{"--benchmark", "--benchmark"}, "--benchmark is given twice"},
        {{"--scale", "0.2"}, "--scale needs a factor from 0.25 to 2 or 'screen', got '0.2'"},
        {{"--scale", "2.01"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", "0"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", "-1"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", "half"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", "0.5x"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", "nan"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", "Screen"}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale", ""}, "--scale needs a factor from 0.25 to 2"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "1", "--scale", "1"}, "--scale is given twice"},
        {{"--project", ""}, "--project needs a .vxshow file or a project blob"},
        {{"--project"}, "--project needs a value"},
        {{"--project", "a", "--project", "b"}, "--project is given twice"},
        {{"--project", "a", "--render-program", "9"},
         "--project goes with the show, --capture, --record, --inspect, --benchmark, --export-project or --pack"},
        {{"--project", "a", "--measure-clock"}, "--project goes with the show"},
        {{"--project", "a", "--list-modes"}, "--project goes with the show"},
        {{"--export-project", ""}, "--export-project needs a file name or -"},
        {{"--export-project", "a", "--inspect", "1"}, "--export-project and --inspect cannot be combined"},
        {{"--watch"}, "--watch needs --project FILE or --shader-dir DIR to watch"},
        {{"--watch=1", "--project", "a"}, "--watch takes no value"},
        {{"--watch", "--project", "a", "--capture", "d", "--mode", "64x36", "--frames", "1"},
         "--watch goes with the live show"},
        {{"--watch", "--project", "a", "--benchmark"}, "--watch goes with the live show"},
        {{"--shader-dir", "s", "--inspect", "1"},
         "--shader-dir goes with the show, --capture, --record, --benchmark or --render-program, not with --inspect"},
        {{"--shader-dir", "s", "--export-project", "x"}, "--shader-dir goes with the show"},
        {{"--shader-dir", "", "--watch"}, "--shader-dir needs a directory"},
    };
    // The table is handed on as a whole; the traces set inside the helper tell which row failed,
    // since the failure's own line would be the same for all of them.
    expectRefusals(cases);
}

// One range for every show time, whichever mode reads it: the music clock's
// 32 bits of frames at 44100 a second.
TEST(CommandLine, ShowTimesShareOneRange)
{
    // Accepted and refused times stand in one table so that both sides of a limit can be read next
    // to each other.
    struct Case {
        Args args;
        bool ok;
        // Left empty for accepted rows, where the loop below does not look at it.
        const char* errorPart;
    };
    // 2^32 frames at 44100 a second last about 97391.55 s, and the limit is that time cut to whole
    // seconds, so a start of 97391.5 is refused. The end of a run is judged a little differently:
    // one frame at 2 fps from 97391 s ends at 97391.5 and is taken, one at 1 fps ends at 97392 and
    // is refused. The counter has its own limit: 1e6 fps for 3000 s is 3000000000 frames, and 1e5
    // fps from 90000 s starts at number 9000000000, both above 2147483647, while 1e4 fps starts at
    // 900000000 and fits.
    const std::vector<Case> cases = {
        {{"--start", "97391"}, true, ""},
        {{"--inspect", "97391"}, true, ""},
        {{"--capture", "d", "--mode", "64x36", "--start", "97391", "--frames", "1"}, true, ""},
        {{"--start", "97391.5"}, false, "--start needs seconds from 0 to 97391, got '97391.5'"},
        {{"--inspect", "1e9"}, false, "--inspect needs seconds from 0 to 97391"},
        {{"--capture", "d", "--mode", "64x36", "--start", "1e9", "--frames", "1"}, false,
         "--start needs seconds from 0 to 97391"},
        {{"--record", "a.mp4", "--mode", "64x36", "--start", "3e14", "--frames", "1"}, false,
         "--start needs seconds from 0 to 97391"},
        {{"--start", "2e14"}, false, "--start needs seconds from 0 to 97391"},
        // The last frame must lie in range too: at 2 fps, frame 2 of a run
        // from 97390 s is drawn at 97390.5 s, frame 4 at 97391.5 s.
        {{"--capture", "d", "--mode", "64x36", "--start", "97390", "--fps", "2", "--frames", "3"}, true, ""},
        {{"--capture", "d", "--mode", "64x36", "--start", "97390", "--fps", "2", "--frames", "4"}, false,
         "--capture would run past 97391 s"},
        {{"--record", "a.mkv", "--mode", "64x36", "--start", "97000", "--duration", "400"}, false,
         "--record would run past 97391 s"},
        // The sound lasts to the end of the last frame's interval: one frame
        // at 1e-9 fps would be 10^9 s of it.
        {{"--record", "a.mp4", "--mode", "64x36", "--fps", "1e-9", "--frames", "1"}, false,
         "--record would run past 97391 s"},
        {{"--capture", "d", "--mode", "64x36", "--fps", "1e-9", "--duration", "1"}, false,
         "--capture would run past 97391 s"},
        {{"--capture", "d", "--mode", "64x36", "--start", "97391", "--fps", "1", "--frames", "1"}, false,
         "--capture would run past 97391 s"},
        {{"--record", "a.mp4", "--mode", "64x36", "--start", "97391", "--fps", "2", "--frames", "1"}, true, ""},
        // Frames are counted and numbered from time 0 by the graph's 32-bit
        // frame counter.
        {{"--capture", "d", "--mode", "64x36", "--fps", "1e6", "--duration", "3000"}, false,
         "--capture asks for 3000000000 frames; at most 2147483647 are drawn in one run"},
        {{"--record", "a.mp4", "--mode", "64x36", "--fps", "1e5", "--start", "90000", "--frames", "1"}, false,
         "--record: at 100000 frames per second the frames from 90000 s are numbered past 2147483647; use a "
         "lower --fps"},
        {{"--capture", "d", "--mode", "64x36", "--fps", "1e4", "--start", "90000", "--frames", "1"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        ParsedCommandLine r = parseCommandLine(c.args);
        // Compares against the wanted outcome instead of asserting success, so a refused row that
        // parses and an accepted row that fails are both caught. The message is printed to show
        // which rule stepped in.
        EXPECT_EQ(c.ok, r.ok) << r.error;
        // Accepted rows have no message to compare. An empty part would be found in any string, so
        // the guard states the intent and changes no result.
        if (!c.ok) {
            EXPECT_NE(std::string::npos, r.error.find(c.errorPart)) << r.error;
        }
    }
}

// An option that does nothing in the mode given is refused, naming what it
// goes with; the same option in its own mode is taken.
TEST(CommandLine, RefusesOptionsThatDoNotApply)
{
    // The message names the option and the modes it belongs to, and when a mode was given also
    // that mode after "not with". Without one, as in "--fps 30" alone, the mode is the show, and a
    // row can leave that ending out. The last group depends on a value as well as a mode:
    // --overwrite is fine with "--capture d" but not with "--capture -", where there is no folder
    // to replace.
    const std::vector<BadCase> refused = {
        {{"--json", "b.json"}, "--json goes with --benchmark or --measure-clock"},
        {{"--fps", "30"}, "--fps goes with --capture or --record"},
        {{"--frames", "10"}, "--frames goes with --capture, --record or --benchmark"},
        {{"--duration", "2"}, "--duration goes with --capture or --record"},
        {{"--out", "p.png"}, "--out goes with --render-program N"},
        {{"--set", "a=1"}, "--set goes with --render-program N"},
        {{"--size", "64x32"}, "--size goes with --render-program N"},
        {{"--quality", "80"}, "--quality goes with --record FILE"},
        {{"--overwrite"}, "--overwrite goes with --capture DIR"},
        {{"--capture", "d", "--mode", "64x36", "--frames", "1", "--size", "64x32"},
         "--size goes with --render-program N, not with --capture"},
        {{"--capture", "d", "--mode", "64x36", "--frames", "1", "--quality", "80"},
         "--quality goes with --record FILE, not with --capture"},
        {{"--render-program", "12", "--out", "p.png", "--mode", "64x36"},
         "--mode goes with the show, --capture, --record or --benchmark, not with --render-program"},
        {{"--render-program", "12", "--out", "p.png", "--scale", "0.5"}, "--scale goes with the show"},
        {{"--benchmark", "--start", "3"}, "--start goes with the show, --capture or --record, not with --benchmark"},
        {{"--benchmark", "--fps", "30"}, "--fps goes with --capture or --record, not with --benchmark"},
        {{"--benchmark", "--windowed"}, "--windowed goes with the show, not with --benchmark"},
        {{"--benchmark", "--overwrite"}, "--overwrite goes with --capture DIR, --record FILE, --export-project or --pack, not with --benchmark"},
        // Taken by the mode, but doing nothing with these values.
        {{"--capture", "-", "--mode", "64x36", "--frames", "1", "--overwrite"},
         "--overwrite goes with --capture DIR or --record FILE, not with --capture -"},
        {{"--capture", "d", "--node", "3", "--frames", "1", "--mode", "64x36"},
         "--mode goes with the show, --capture, --record or --benchmark, not with --capture --node"},
        {{"--record", "a.mp4", "--mode", "64x36", "--frames", "1", "--node", "3"},
         "--node goes with --capture DIR, not with --record"},
        {{"--capture", "-", "--node", "3", "--frames", "1"},
         "--node goes with --capture DIR, not with --capture - (it writes PNG files of the node's own size)"},
        {{"--inspect", "3", "--silent"}, "--silent goes with the show or --measure-clock, not with --inspect"},
        {{"--measure-clock", "--av-offset", "40"}, "--av-offset goes with the show, not with --measure-clock"},
        {{"--list-modes", "--mode", "64x36"}, "--mode goes with the show"},
        {{"--capture", "d", "--mode", "64x36", "--frames", "1", "--vsync", "off"},
         "--vsync goes with the show, not with --capture"},
        {{"--capture", "d", "--mode", "64x36", "--frames", "1", "--sync"},
         "--sync goes with the live show, not with --capture"},
    };
    expectRefusals(refused);
    // The counterpart of the table above: the same options in modes where they count. It keeps the
    // refusals from growing too wide. "--capture d --node 3 --mode" is refused above, yet taken
    // here once "--scale screen" makes the mode matter. The help and version rows show that their
    // modes skip these checks, so even --watch with nothing to watch is let through.
    const std::vector<Args> taken = {
        {"--benchmark", "--frames", "10", "--mode", "64x36", "--scale", "0.5", "--json", "b.json", "--verbose"},
        {"--measure-clock", "--silent", "--json", "c.json", "--verbose"},
        {"--capture", "d", "--mode", "64x36", "--frames", "1", "--overwrite", "--scale", "0.5", "--fps", "30"},
        {"--capture", "d", "--node", "3", "--frames", "1", "--scale", "0.5", "--overwrite"},
        // The screen's letterbox sizes the stages.
        {"--capture", "d", "--node", "3", "--frames", "1", "--scale", "screen", "--mode", "640x360"},
        {"--record", "a.mp4", "--mode", "64x36", "--frames", "1", "--overwrite"},
        {"--start", "3", "--silent", "--av-offset", "20", "--vsync", "off", "--windowed", "--mode", "64x36"},
        {"--list-modes", "--verbose"},
        {"--export-project", "my.vxshow", "--overwrite"},
        // Help is given whatever else is asked.
        {"--help", "--json", "b.json"},
        {"--version", "--quality", "10"},
        {"--help", "--watch"},
    };
    for (const Args& args : taken) {
        SCOPED_TRACE(joined(args));
        ParsedCommandLine r = parseCommandLine(args);
        // Only the outcome counts in this table; what the options hold after parsing is checked by
        // the first test.
        EXPECT_TRUE(r.ok) << r.error;
    }
}

// Every build's help names each option it has, each known to the parser,
// and none that the build lacks.
TEST(CommandLine, HelpNamesWhatTheBuildHas)
{
    // Options expected in the help whatever the record and watch features are. An option that
    // depends on one of those two belongs in the lists below instead, or the builds without it
    // would fail here.
    const std::vector<const char*> always = {
        "--mode", "--windowed", "--list-modes", "--help", "--version", "--capture", "--fps", "--start", "--frames",
        "--duration", "--inspect", "--render-program", "--size", "--out", "--set", "--benchmark", "--json",
        "--av-offset", "--silent", "--verbose", "--measure-clock", "--vsync", "--node", "--scale", "--overwrite",
        "--project", "--export-project", "--shader-dir", "--sync", "--pack", "--music"};
    // Kept apart from the common list because they are checked in both directions: present where
    // the build has the feature and absent where it has not.
    const std::vector<const char*> recording = {"--record", "--quality"}, watching = {"--watch"};
    // Two nested loops give the four builds with and without recording and watching, so a text
    // that leaks from one feature into the other's builds is caught.
    for (bool record : {true, false}) {
        for (bool watch : {true, false}) {
            SCOPED_TRACE(std::string(record ? "record" : "no record") + (watch ? ", watch" : ", no watch"));
            // Sets the first two features, recording and then watching, and leaves the others at
            // their defaults.
            const std::string help = usageText({record, watch});
            // A fresh copy for each build, since the options of its features are appended to it
            // next.
            std::vector<const char*> named = always;
            if (record)
                named.insert(named.end(), recording.begin(), recording.end());
            if (watch)
                named.insert(named.end(), watching.begin(), watching.end());
            for (const char* option : named) {
                EXPECT_NE(std::string::npos, help.find(option)) << option;
                // And each of them is known to the parser (values are checked elsewhere).
                ParsedCommandLine r = parseCommandLine({option});
                // The option stands alone, so most of these parses fail for want of a value or a
                // partner. That is fine: only the answer that the name is unknown counts. The
                // parser is called with its default build here, which has both recording and
                // watching, whatever build the help text was made for.
                EXPECT_EQ(std::string::npos, r.error.find("unknown option")) << option;
            }
            // Comparing the flag with the search result covers both directions at once: with
            // recording the name must be found, without it the name must be missing.
            for (const char* option : recording)
                EXPECT_EQ(record, help.find(option) != std::string::npos) << option;
            for (const char* option : watching)
                EXPECT_EQ(watch, help.find(option) != std::string::npos) << option;
            // The library's name belongs to recording, so a build that cannot record must not
            // mention it either.
            EXPECT_EQ(record, help.find("FFmpeg") != std::string::npos);
        }
    }
}

// The four combinations of the first two members, recording and then watching; the rest keep their
// defaults. The order of the braces is the order of the struct's members, so a member added in
// front would silently change what these builds mean.
const std::vector<BuildFeatures> kBuilds = {{true, true}, {true, false}, {false, true}, {false, false}};

// Labels a failure with the two features that kBuilds varies, for example "record, no watch".
std::string buildName(const BuildFeatures& build)
{
    return std::string(build.record ? "record" : "no record") + (build.watch ? ", watch" : ", no watch");
}

// The man page's list comes from the table --help comes from: for every
// build its heads are the options the help names, and a head shows a value
// exactly when the parser wants one.
TEST(CommandLine, ManPageListHasWhatHelpHas)
{
    for (const BuildFeatures& build : kBuilds) {
        SCOPED_TRACE(buildName(build));
        // A set, so the names come out sorted and without repeats, whatever order the list gives
        // them in.
        std::set<std::string> names;
        for (const std::string& head : optionHeads(roffOptionList(build), true)) {
            const std::string name = headOption(head);
            names.insert(name);
            const std::string value = head.substr(std::min(head.find("\\fR") + 3, head.size()));
            SCOPED_TRACE(head);
            if (value.empty()) {
                // No value in the head: the parser must turn down "--silent=1" with exactly this
                // message.
                EXPECT_EQ(name + " takes no value", parseCommandLine({name + "=1"}).error);
            } else if (value.rfind("\\ [", 0) == 0) {
                EXPECT_EQ(std::string::npos, parseCommandLine({name}).error.find("needs a value"));
                EXPECT_EQ(std::string::npos, parseCommandLine({name + "=1"}).error.find("takes no value"));
            } else {
                // Anything else has to be an escaped space and a font change, the way a required
                // value begins. A head of some other shape fails here instead of passing as one of
                // the known kinds.
                EXPECT_EQ(0u, value.rfind("\\ \\f", 0));
                // Compared as a whole, so a bare name must fail for the missing value and not for
                // a rule on modes or partners.
                EXPECT_EQ(name + " needs a value", parseCommandLine({name}).error);
            }
        }
        // The leading :: picks the function declared outside this namespace, which accepts the
        // set; the one at the top of this file takes a vector and would hide it. Comparing the
        // names as text makes a failure print both lists in full.
        EXPECT_EQ(::joined(helpOptions(usageText(build))), ::joined(names))
            << "--help (first) and the man page's list (second) differ";
    }
}

// Splits at line ends and drops them. Empty lines inside the text are kept, while a line end at
// the very end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs of spaces and line ends as one space: the texts are filled or
// wrapped, and the words are what counts.
std::string flat(const std::string& text)
{
    // Spaces at the start are dropped, since nothing has been written yet, but a run at the end
    // leaves one space: "  a\n   b " becomes "a b ". Tabs are not counted as space and pass
    // through unchanged.
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n';
        // A space is written if the output already holds something and does not end in one. Any
        // other character is written as it is.
        if (!space || (!out.empty() && out.back() != ' '))
            out += space ? ' ' : c;
    }
    return out;
}

// What --help, the man page's list and the Markdown list say, in each
// build, and none of the table's markup showing.
TEST(CommandLine, OptionTextsReadAsWritten)
{
    enum Output { HelpLayout, Help, Roff, Markdown };  // Help and Roff: words only, as flat() gives them
    // A piece of text, the output it is looked for in and the build that output is made for.
    struct Case {
        BuildFeatures build;
        Output output;
        std::string text;
        // Defaults to true so that most rows can leave it out. False turns the row round: the
        // piece must not appear in that build's output, as with the --record entry in a build
        // without recording.
        bool present = true;
    };
    // "Every" and "none" refer to recording and watching; the other features keep their defaults
    // in both.
    const BuildFeatures every{true, true}, none{false, false};
    // The HelpLayout rows pin columns and line ends as well as words. An option's text starts at
    // column 27, so "  --mode WxH" is padded with 15 spaces. "  --render-program N --out FILE|-"
    // is too long and sends its text to the next line, while "  --measure-clock [SECONDS]" fills
    // the 27 columns exactly and stays on its line with one space between. The sentences that list
    // modes appear for both builds, because commas and "and" have to come out right when --record
    // drops out.
    const std::vector<Case> cases = {
        {every, HelpLayout, "usage: vantorix [options]\nPlays the Vantorix invitation."},
        {every, HelpLayout,
         "The show:\n  (no option)              choose a display mode in a dialog, then play fullscreen\n"
         "  --mode WxH               play at this mode"},
        {every, HelpLayout, "  --render-program N --out FILE|-\n                           draw fullscreen program N"},
        {every, HelpLayout, "  --measure-clock [SECONDS] sample the show's clock"},
        {every, HelpLayout,
         "\n\nShow times (--start, --inspect) lie from 0 to 97391 seconds, the music clock's range.\n"
         "An option that does nothing in the mode given is refused.\n\n  --verbose"},
        {every, HelpLayout, "  --version                the version\n\nKeys in the show:"},
        {every, Help, "with --record FILE: replace FILE; with --export-project"},
        {none, Help, "with --capture DIR: replace the frames and audio.wav of an earlier capture there; with "
                     "--export-project or --pack"},
        {none, Help, "also for --capture and --benchmark."},
        {none, Help, "(with this one's options); an existing OUT"},
        {none, Help, "--render-program; with --watch", false},
        {every, Roff, "At most one of \\fB\\-\\-list\\-modes\\fR, \\fB\\-\\-capture\\fR, \\fB\\-\\-record\\fR,"},
        {none, Roff, "\\fB\\-\\-capture\\fR, \\fB\\-\\-inspect\\fR,"},
        {every, Roff, ".SS \"Offline, on a fixed clock (no display needed)\" .TP \\fB\\-\\-capture\\fR\\ "
                      "\\fIDIR\\fR|\\fB\\-\\fR Render frames offline"},
        {every, Roff, ".TP \\fB\\-\\-mode\\fR\\ \\fIW\\fBx\\fIH\\fR Play at this display mode, without the dialog "
                      "(for example \\fB\\-\\-mode 1920x1080\\fR)."},
        {every, Roff, ".TP \\fB\\-\\-measure\\-clock\\fR\\ [\\fISECONDS\\fR] Open the sound device"},
        {every, Roff, ".TP \\fB\\-\\-silent\\fR Play without sound: the music's clock runs in real time on a silent "
                      "device of the player's own. .TP"},
        {every, Roff, "With \\fB\\-\\-capture\\fR\\ \\fIDIR\\fR: first remove the \\fIframe\\-*.png\\fR files"},
        {every, Roff, "\\fB\\-\\-capture\\fR, \\fB\\-\\-record\\fR, \\fB\\-\\-benchmark\\fR and "
                      "\\fB\\-\\-render\\-program\\fR; with \\fB\\-\\-watch\\fR, compiled again on every save."},
        {none, Roff, "\\fB\\-\\-capture\\fR, \\fB\\-\\-benchmark\\fR and \\fB\\-\\-render\\-program\\fR."},
        {none, Roff, "takes every option of this one; a pair"},
        {none, Roff, ".TP \\fB\\-\\-record\\fR", false},
        {every, Markdown, "\n### Releasing a show\n\n- `--pack OUT`: Write *OUT*, a copy of this program that plays "
                          "the show of `--project FILE` (its sync keys"},
        {every, Markdown, "- `--overwrite`: With `--capture DIR`: first remove the *frame-\\*.png* files"},
        {every, Markdown, "- `--sync [HOST:PORT]`: With the show: let a sync editor"},
        {every, Markdown, "Paused or playing, a save shows at once. (Not in the Windows build, which watches no "
                          "files.)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(buildName(c.build) + ": " + c.text);
        // The Markdown list takes no build: there is one for all of them, which is why its text
        // says in words what the Windows build lacks. The build in those rows serves the trace
        // alone.
        const std::string text = c.output == HelpLayout ? usageText(c.build)
                                 : c.output == Help     ? flat(usageText(c.build))
                                 : c.output == Roff     ? flat(roffOptionList(c.build))
                                                        : markdownOptionList();
        // For these two outputs the row's text is flattened as well, so both sides have the same
        // spacing and a row matches wherever the output happens to break its lines. The other two
        // are compared character for character.
        const bool words = c.output == Help || c.output == Roff;
        EXPECT_EQ(c.present, text.find(words ? flat(c.text) : c.text) != std::string::npos) << text;
    }

    // The markup and the parts for some builds only are gone; what --help
    // wraps fits its width, and no roff line is read as a request or joined
    // to the next.
    for (const BuildFeatures& build : kBuilds) {
        // The rows above sample the texts; this loop looks through the whole of each build's help
        // and roff list for leftovers and overlong lines.
        SCOPED_TRACE(buildName(build));
        const std::string help = usageText(build), roff = roffOptionList(build);
        // The music's places are paths with the system's separator (\ on Windows).
        std::string unmarked = flat(help);
        // The search runs on the flattened help, because the list of places may be wrapped there
        // and would not be found in one piece.
        const size_t places = unmarked.find(musicPlacesText(build.xdgMusic));
        // Has to stop the test here: erasing from npos would throw std::out_of_range instead of
        // giving a readable failure.
        ASSERT_NE(std::string::npos, places) << help;
        // Cut out before the search for marks, since a backslash in a path would otherwise be
        // taken for markup left behind.
        unmarked.erase(places, musicPlacesText(build.xdgMusic).size());
        // Plain help may hold none of these marks. The roff list gets a shorter set below:
        // backslashes are its own escapes, and a star occurs in the file pattern it prints.
        for (const char* mark : {"{", "}", "`", "*", "\\", "\x1f"})
            EXPECT_EQ(std::string::npos, unmarked.find(mark)) << mark;
        for (const char* mark : {"{", "}", "`", "\x1f"})
            EXPECT_EQ(std::string::npos, roff.find(mark)) << mark;
        // Counts bytes, without the line end, over the whole help: headings, option lines and
        // closing text alike.
        for (const std::string& line : linesOf(help))
            EXPECT_LE(line.size(), 88u) << line;
        for (const std::string& line : linesOf(roff)) {
            EXPECT_LE(line.size(), 80u) << line;
            // In roff a backslash at the end of a line takes the line break with it, so the next
            // line would be joined on.
            EXPECT_NE('\\', line.back()) << line;
            // roff reads a line that starts with a dot or an apostrophe as a request and not as
            // text. The list uses two, .TP for an entry and .SS with a quoted title for a section.
            // A sentence that wraps so that a word such as ".vxshow" comes first would vanish from
            // the page, and this catches it.
            if (line[0] == '.' || line[0] == '\'') {
                EXPECT_TRUE(line == ".TP" || line.rfind(".SS \"", 0) == 0) << line;
            }
        }
    }
    // Checked once, outside the loop over builds. Backquotes and stars are not in the list of
    // marks, because Markdown uses them for options and file names; braces and roff escapes have
    // no place in it.
    const std::string markdown = markdownOptionList();
    for (const char* mark : {"{", "}", "\\f", "\\-"})
        EXPECT_EQ(std::string::npos, markdown.find(mark)) << mark;
    // Every option a text names is one the parser knows.
    for (const std::string& option : helpOptions(markdown)) {
        // The options come from the running text as well as from the entries, so a sentence that
        // names a misspelt or renamed option is found too.
        ParsedCommandLine r = parseCommandLine({option});
        EXPECT_EQ(std::string::npos, r.error.find("unknown option")) << option;
    }
}

// An option the build lacks is refused before anything it would need is
// looked at, with a line that says the build has not got it; the builds
// that have it go on to their own checks.
TEST(CommandLine, AnOptionTheBuildLacksIsRefusedFirst)
{
    // Each lacks one of the first two features and is not a release, so its message speaks of
    // "this build"; a release answers with a wording of its own.
    const BuildFeatures noWatch{true, false}, noRecord{false, true};
    // Both are releases without an editor as far as the messages go, but the second can record and
    // the first cannot. The --edit rows show that the answer is the same either way.
    const BuildFeatures release{false, true, true, false, true}, noEditor{true, true, true, false, false};
    struct Case {
        BuildFeatures build;
        Args args;
        // The beginning of the message, not just a piece of it: the option refused has to be the
        // first thing named.
        std::string error;
    };
    // Several rows break a second rule on purpose. "--capture out --watch" lacks --mode and a
    // length, and "--quality high" is no number, yet the message must be about the missing
    // feature. The rows with a default build, or with a feature the build does have, show the
    // other side: there the option meets its usual rules, such as --watch asking for something to
    // watch.
    const std::vector<Case> cases = {
        {noWatch, {"--watch"}, "--watch: this build of vantorix watches no files"},
        {noWatch, {"--watch", "--project", "my.vxshow"}, "--watch: this build of vantorix watches no files"},
        {noWatch, {"--capture", "out", "--watch"}, "--watch: this build of vantorix watches no files"},
        {noRecord, {"--record", "show.mp4"}, "--record: this build of vantorix cannot record video"},
        {noRecord, {"--quality", "high"}, "--quality: this build of vantorix cannot record video"},
        {BuildFeatures{}, {"--watch"}, "--watch needs --project FILE or --shader-dir DIR to watch"},
        {noRecord, {"--watch"}, "--watch needs --project FILE or --shader-dir DIR to watch"},
        {release, {"--record", "show.mp4"}, "--record: a release of vantorix records nothing"},
        {release, {"--quality", "high"}, "--quality: a release of vantorix records nothing"},
        {release, {"--edit"}, "--edit: a release of vantorix has no editor"},
        {release, {"--capture", "out", "--edit"}, "--edit: a release of vantorix has no editor"},
        {noEditor, {"--edit"}, "--edit: a release of vantorix has no editor"},
        {release, {"--watch"}, "--watch needs --project FILE or --shader-dir DIR to watch"},
        {BuildFeatures{}, {"--capture", "out", "--edit"}, "--edit goes with the live show"},
    };
    for (const Case& c : cases) {
        // Spells out watching, recording, the editor and the release flag, because buildName
        // covers just the first two and the builds here differ in more.
        SCOPED_TRACE(joined(c.args) + "in a build with " + (c.build.watch ? "" : "no ") + "watch, " +
                     (c.build.record ? "" : "no ") + "record, " + (c.build.editor ? "" : "no ") + "editor" +
                     (c.build.release ? ", a release" : ""));
        // Passes the build along. The tests above leave this argument out and so get the default
        // build, which records, watches and has an editor.
        const ParsedCommandLine r = parseCommandLine(c.args, c.build);
        EXPECT_FALSE(r.ok);
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for a prefix; the rest of the message is free.
        EXPECT_EQ(0u, r.error.rfind(c.error, 0)) << r.error;
    }
    // Lacking a feature must not cost anything else: a build that watches no files still plays a
    // project, and the release below still captures frames.
    EXPECT_TRUE(parseCommandLine({"--project", "my.vxshow"}, noWatch).ok);
    EXPECT_TRUE(parseCommandLine({"--capture", "out", "--mode", "64x36", "--frames", "1"}, release).ok);
}

// The modes that run without a display, as the no-display line names them:
// every mode option the build has but the mode list, help and version.
TEST(CommandLine, NamesTheModesThatNeedNoDisplay)
{
    // The default build has all the features that add a mode here. The text is compared whole, so
    // the order, the commas and the final "and" are part of what is pinned.
    EXPECT_EQ("--capture, --record, --inspect, --render-program, --benchmark, --measure-clock, --export-project and "
              "--pack",
              modesWithoutDisplay({}));
    // Without recording, --record leaves the list and nothing else changes. Watching is off too
    // but makes no difference, being an option of the live show and not a mode.
    EXPECT_EQ("--capture, --inspect, --render-program, --benchmark, --measure-clock, --export-project and --pack",
              modesWithoutDisplay({false, false}));
}

// The help's first lines name the places this build takes the music from,
// the XDG folder only in a build for a system that keeps one.
TEST(CommandLine, HelpSaysWhereThisBuildLooksForMusic)
{
    // Both kinds of system are tried on any machine, because the choice is a field of the build
    // and not a question to the running system.
    for (bool xdg : {true, false}) {
        SCOPED_TRACE(xdg ? "XDG folders" : "no XDG folders");
        BuildFeatures build;
        build.xdgMusic = xdg;
        // Takes the text up to the first empty line and flattens it, so the places may be wrapped.
        // What the help says about music further down does not count.
        const std::string head = flat(usageText(build).substr(0, usageText(build).find("\n\n")));
        // The sentence must hold the same text that musicPlacesText gives, with the full stop
        // right after it, so the help cannot drift from the list of places.
        EXPECT_NE(std::string::npos, head.find("Music: " + musicPlacesText(xdg) + ".")) << head;
        // The variable's name has to be there in the one build and missing in the other; the
        // places in the loop below are named in both.
        EXPECT_EQ(xdg, head.find("$XDG_DATA_HOME") != std::string::npos) << head;
        for (const char* place : {"from the working directory", "share", "beside the program"})
            EXPECT_NE(std::string::npos, head.find(place)) << place;
    }
    // The second argument is the name of a packed show. Its whole help is searched here, not just
    // the head, because no part of it may send the user looking for music.
    EXPECT_EQ(std::string::npos, usageText({}, "Pulse").find("Music:"))
        << "a packed program plays its own music";
}

// --pack OUT: a mode of its own, with the show to pack and, optionally,
// the folder of its music.
TEST(CommandLine, PackTakesAShowAndItsMusic)
{
    // The separate form with all the options that go with packing. The parse below repeats the two
    // required ones in the joined form and the other way round, so their order must not matter.
    ParsedCommandLine r = parseCommandLine({"--pack", "myshow", "--project", "my.vxshow", "--music", "tunes",
                                            "--overwrite", "--verbose"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(RunMode::Pack, r.options.mode);
    EXPECT_EQ("myshow", r.options.packFile);
    EXPECT_EQ("my.vxshow", r.options.projectFile);
    EXPECT_EQ("tunes", r.options.musicDir);
    EXPECT_TRUE(r.options.overwrite);
    r = parseCommandLine({"--project=my.vxshow", "--pack=myshow.exe"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ("myshow.exe", r.options.packFile);
    // The music folder is optional, and an empty string stands for "not given". An empty value on
    // the command line is refused in the table below, so the two cannot be mixed up.
    EXPECT_TRUE(r.options.musicDir.empty());

    // The show to pack must be named outright: --export-project is fine without --project, but
    // --pack is not. The other rows cover empty, missing and repeated values, a second mode beside
    // it, and --music outside its mode.
    expectRefusals({
        {{"--pack", "myshow"}, "--pack needs --project FILE, the show to pack"},
        {{"--pack", "", "--project", "a"}, "--pack needs a file name"},
        {{"--pack"}, "--pack needs a value"},
        {{"--pack", "a", "--pack", "b", "--project", "s"}, "--pack is given twice"},
        {{"--pack", "a", "--project", "s", "--export-project", "e"}, "--pack and --export-project cannot be combined"},
        {{"--pack", "a", "--project", "s", "--mode", "64x36"}, "--mode goes with the show"},
        {{"--pack", "a", "--project", "s", "--watch"}, "--watch goes with the live show, not with --pack"},
        {{"--music", "tunes"}, "--music goes with --pack OUT"},
        {{"--music", "tunes", "--capture", "d", "--mode", "64x36", "--frames", "1"},
         "--music goes with --pack OUT, not with --capture"},
        {{"--pack", "a", "--project", "s", "--music", ""}, "--music needs a directory"},
    });
}

// The editor's address: HOST:PORT, an IPv6 address in brackets, or nothing
// for the editors' own default.
TEST(CommandLine, SyncTakesAnEditorsAddress)
{
    // The address is compared as text exactly as it was given, brackets included; splitting it
    // into host and port is not part of what the parser returns here.
    const struct {
        Args args;
        const char* address;
    } taken[] = {
        {{"--sync"}, "127.0.0.1:1338"},
        {{"--sync", "--windowed"}, "127.0.0.1:1338"},
        {{"--sync", "192.168.1.20:4000"}, "192.168.1.20:4000"},
        {{"--sync=editor.local:1338"}, "editor.local:1338"},
        {{"--sync", "[::1]:1338"}, "[::1]:1338"},
    };
    // In the second row --sync is followed by another option, which must be left alone: the
    // default address applies and --windowed is not taken for a host.
    for (const auto& c : taken) {
        SCOPED_TRACE(joined(c.args));
        ParsedCommandLine r = parseCommandLine(c.args);
        ASSERT_TRUE(r.ok) << r.error;
        // The address is an optional, and it has to be set before it is dereferenced below. Even
        // the bare "--sync" must fill it, with the default.
        ASSERT_TRUE(r.options.syncAddress);
        EXPECT_EQ(c.address, *r.options.syncAddress);
    }
    // Ports run from 1 to 65535, so 0 and 65536 lie just outside, and "13x8" shows that digits
    // with something between them are no number. "::1:1338" is refused because without brackets
    // nothing tells the address's colons from the one before the port. An empty host is refused
    // too; the default is for leaving the value out altogether.
    expectRefusals({
        {{"--sync", "editor"}, "--sync needs HOST:PORT"},
        {{"--sync", "editor:0"}, "--sync needs HOST:PORT"},
        {{"--sync", "editor:65536"}, "--sync needs HOST:PORT"},
        {{"--sync", "editor:13x8"}, "--sync needs HOST:PORT"},
        {{"--sync", "::1:1338"}, "--sync needs HOST:PORT"},
        {{"--sync", ":1338"}, "--sync needs HOST:PORT"},
        {{"--inspect", "3", "--sync"}, "--sync goes with the live show, not with --inspect"},
    });
}

}  // namespace
