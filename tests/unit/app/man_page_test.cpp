// The pages of the manual about the command line: the man page the build
// writes (dist/vantorix.1.in with the option table's list) and
// docs/command-line.md. Their lists must be what the table gives now, their
// hand-written usage lines must agree, and the man page must read cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "unit/app/man_page_options.h"
#include "unit/app/run_process.h"
#include "test_paths.h"

namespace {

const std::string kManPage = VX_BINARY_DIR "/dist/vantorix.1";
const std::string kCommandLinePage = VX_SOURCE_DIR "/docs/command-line.md";

TEST(ManPage, ListsTheOptionsOfHelpAndNoOthers)
{
    ProcessResult help = runProcess({VX_BINARY_DIR "/vantorix", "--help"});
    ASSERT_EQ(0, help.status);
    const std::set<std::string> fromHelp = helpOptions(help.out);
    const std::set<std::string> fromMan = manPageOptions(kManPage);
    ASSERT_GT(fromHelp.size(), 10u) << help.out;
    EXPECT_EQ(joined(fromHelp), joined(fromMan)) << "--help (first) and the man page's OPTIONS (second) differ";
}

TEST(ManPage, HasTheSectionsAndKeys)
{
    const std::string page = fileText(kManPage);
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH KEYS", ".SH FILES",
                                ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH EXAMPLES"})
        EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    for (const char* key : {"Space", "Left", "Right", "Down", "Up", "Home", "Tab", "F2", "Escape"})
        EXPECT_NE(page.find(key), std::string::npos) << key;
    for (const char* place : {"intro.ogg", "loop.ogg", "$XDG_DATA_HOME/vantorix/music", "share/vantorix/music",
                              "music/\\fR beside the executable"})
        EXPECT_NE(page.find(place), std::string::npos) << place;
    // The version is filled in, and the list stands between its markers.
    EXPECT_EQ(std::string::npos, page.find('@')) << "a placeholder is left";
    const size_t begin = page.find(kManPageOptionsPart.begin), end = page.find(kManPageOptionsPart.end);
    ASSERT_NE(std::string::npos, begin);
    ASSERT_NE(std::string::npos, end);
    EXPECT_NE(std::string::npos, page.substr(begin, end - begin).find(".TP\n\\fB\\-\\-mode\\fR"));
}

// groff reads the page as man reads it; -ww reports every warning it has.
TEST(ManPage, ReadsWithoutWarnings)
{
    ProcessResult groff = runProcess({"groff", "-man", "-ww", "-z", kManPage});
    if (groff.status == 127)
        GTEST_SKIP() << "groff is not installed: " << groff.err;
    EXPECT_EQ(0, groff.status);
    EXPECT_EQ("", groff.err);
}

// mandoc's checker, stricter about the page's form (its date, its macros).
TEST(ManPage, PassesMandocsLint)
{
    ProcessResult lint = runProcess({"mandoc", "-T", "lint", kManPage});
    EXPECT_EQ(0, lint.status) << "mandoc (scripts/deps.sh test installs it): " << lint.err;
    EXPECT_EQ("", lint.out + lint.err);
}

// The text between the lines `from` and `to` (or the end), without them.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t begin = text.find(from);
    if (begin == std::string::npos)
        return "";
    const size_t start = begin + from.size();
    return text.substr(start, std::min(text.find(to, start), text.size()) - start);
}

// The usage lines of docs/command-line.md are the man page's synopsis, and
// both name only options the player knows.
TEST(CommandLinePage, UsageLinesAreTheSynopsis)
{
    const std::string roff = between(fileText(VX_SOURCE_DIR "/dist/vantorix.1.in"), ".SH SYNOPSIS\n", "\n.SH ");
    const std::string usage = between(fileText(kCommandLinePage), "## Usage\n\n```\n", "\n```");
    ASSERT_FALSE(roff.empty());
    ASSERT_FALSE(usage.empty());
    // The synopsis in plain text: roff's escapes and fonts dropped.
    const std::string plain =
        std::regex_replace(std::regex_replace(roff, std::regex(R"(\\f[BIR]|\\ )"), " "), std::regex(R"(\\-)"), "-");
    const std::set<std::string> fromMan = helpOptions(plain), fromPage = helpOptions(usage);
    EXPECT_GT(fromMan.size(), 20u) << plain;
    EXPECT_EQ(joined(fromMan), joined(fromPage)) << "the man page's synopsis (first) and the page's usage differ";
    for (const std::string& option : fromMan) {
        ParsedCommandLine r = parseCommandLine({option});
        EXPECT_EQ(std::string::npos, r.error.find("unknown option")) << option;
    }
}

TEST(CommandLinePage, ListIsWhatTheTableGives)
{
    const std::string page = fileText(kCommandLinePage);
    const std::string begin = std::string(kMarkdownOptionsPart.begin) + "\n";
    const std::string end = std::string(kMarkdownOptionsPart.end) + "\n";
    ASSERT_NE(std::string::npos, page.find(begin)) << "docs/command-line.md lacks the line " << begin;
    ASSERT_NE(std::string::npos, page.find(end)) << "docs/command-line.md lacks the line " << end;
    const std::vector<std::string> written = splitLines(between(page, begin, end));
    const std::vector<std::string> wanted = splitLines(markdownOptionList());
    size_t line = 0;
    while (line < written.size() && line < wanted.size() && written[line] == wanted[line])
        ++line;
    const auto shown = [&](const std::vector<std::string>& lines) {
        return line < lines.size() ? lines[line] : std::string("(the end)");
    };
    EXPECT_TRUE(line == written.size() && line == wanted.size())
        << "docs/command-line.md's option list is not what the option table (app/command_line.cpp) gives; "
           "write it again with: cmake --build build --target command_line_page\n"
        << "first difference, line " << line + 1 << " of the list:\n  page:  " << shown(written)
        << "\n  table: " << shown(wanted);
}

// The reader of the option lists must see a change made on one side only.
TEST(ManPage, OptionReadersSeeEveryName)
{
    const std::string page = ".SH OPTIONS\nintro \\fB\\-\\-prose\\fR\n.TP\n\\fB\\-\\-mode\\fR \\fIW\\fBx\\fIH\\fR\n"
                             "text\n.TP\n\\fB\\-\\-av\\-offset\\fR\\ \\fIMS\\fR\n.TP\nno option\n"
                             ".SH KEYS\n.TP\n\\fB\\-\\-not\\-an\\-option\\fR\n";
    const std::string path = VX_TEST_DATA_DIR "/man_page_reader.1";
    std::ofstream(path) << page;
    EXPECT_EQ("(unreadable head: no option) --av-offset --mode", joined(manPageOptions(path)));
    EXPECT_EQ("--capture --fps --mode", joined(helpOptions("  --mode WxH   x\n  --capture DIR  needs --mode;\n  --fps=N e-g\n")));
}

}  // namespace
