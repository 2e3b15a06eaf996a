// Writes the option lists of the manual from the player's option table
// (app/command_line.cpp), so that they name what --help names:
//
//   vx_option_docs man|markdown              the list, to standard output
//   vx_option_docs man|markdown PAGE [OUT]   PAGE with the list between its
//                                            markers, into OUT (default PAGE)
//
// man is the man page's OPTIONS in roff, for what this build has (the
// build's own answer, as the player's --help gives it); markdown is the list
// of docs/command-line.md, for every build.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "offline/modes.h"
#include "platform/file_watch.h"

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "vx_option_docs: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string format = argc > 1 ? argv[1] : "";
    if ((format != "man" && format != "markdown") || argc > 4)
        return fail("usage: vx_option_docs man|markdown [PAGE [OUT]]");
    const bool man = format == "man";
    const std::string list =
        man ? roffOptionList({recordingAvailable(), FileWatch::available()}) : markdownOptionList();
    if (argc == 2) {
        std::fputs(list.c_str(), stdout);
        return std::ferror(stdout) ? fail("cannot write the list to standard output") : 0;
    }

    const std::string page = argv[2], out = argc > 3 ? argv[3] : page;
    std::ifstream in(page, std::ios::binary);
    if (!in)
        return fail("cannot read " + page);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    const GeneratedPart part = man ? kManPageOptionsPart : kMarkdownOptionsPart;
    const std::string begin = std::string(part.begin) + "\n", end = std::string(part.end) + "\n";
    const size_t from = text.find(begin), to = text.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from + begin.size())
        return fail(page + " has no line '" + part.begin + "' followed by a line '" + part.end + "'");
    text.replace(from + begin.size(), to - from - begin.size(), list);

    // Through a temporary file, so that a failed write leaves no half page.
    const std::string temporary = out + ".partial";
    std::ofstream written(temporary, std::ios::binary);
    written << text;
    written.close();
    if (!written || std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail("cannot write " + out);
    }
    return 0;
}
