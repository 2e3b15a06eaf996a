// The man page (dist/vantorix.1.in) is written by hand; this keeps its list
// of options in step with --help, both ways, and checks the sections a
// reader looks for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "unit/app/man_page_options.h"
#include "unit/app/run_process.h"

namespace {

const std::string kManPage = VX_SOURCE_DIR "/dist/vantorix.1.in";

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
    std::ifstream in(kManPage);
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH KEYS", ".SH FILES",
                                ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH EXAMPLES"})
        EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    for (const char* key : {"Space", "Left", "Right", "Down", "Up", "Home", "Tab", "Escape"})
        EXPECT_NE(page.find(key), std::string::npos) << key;
    for (const char* place : {"intro.ogg", "loop.ogg", "$XDG_DATA_HOME/vantorix/music", "share/vantorix/music",
                              "music/\\fR beside the executable"})
        EXPECT_NE(page.find(place), std::string::npos) << place;
}

// The reader of the option lists must see a change made on one side only.
TEST(ManPage, OptionReadersSeeEveryName)
{
    std::string page = ".SH OPTIONS\nintro \\fB\\-\\-prose\\fR\n.TP\n\\fB\\-\\-mode\\fR \\fIW\\fBx\\fIH\\fR\n"
                       "text\n.TP\n\\fB\\-\\-av\\-offset\\fR \\fIMS\\fR\n.SH KEYS\n.TP\n\\fB\\-\\-not\\-an\\-option\\fR\n";
    const std::string path = VX_TEST_DATA_DIR "/man_page_reader.1";
    std::ofstream(path) << page;
    EXPECT_EQ("--av-offset --mode", joined(manPageOptions(path)));
    EXPECT_EQ("--capture --fps --mode", joined(helpOptions("  --mode WxH   x\n  --capture DIR  needs --mode;\n  --fps=N e-g\n")));
}

}  // namespace
