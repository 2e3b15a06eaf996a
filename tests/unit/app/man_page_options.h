// Test helper: the option names of the man page (the heads of its OPTIONS
// section) and of --help (every --name in the text), to keep the two in step.
#pragma once
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Every `.TP` head of the OPTIONS section names one option, in roff as
// \fB\-\-name\fR ...; the options named elsewhere in the page do not count.
inline std::set<std::string> manPageOptions(const std::string& manPath)
{
    std::ifstream in(manPath);
    std::set<std::string> names;
    const std::regex option(R"(^\\fB((\\-)+[a-z][a-z\\-]*)\\f)");
    bool inOptions = false, head = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions)
            continue;
        if (line == ".TP") {
            head = true;
            continue;
        }
        if (head) {
            std::smatch m;
            if (std::regex_search(line, m, option))
                names.insert(std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-"));
            else
                names.insert("(unreadable head: " + line + ")");
            head = false;
        }
    }
    return names;
}

inline std::set<std::string> helpOptions(const std::string& help)
{
    std::set<std::string> names;
    const std::regex option(R"((^|[^a-z-])(--[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2].str());
    return names;
}

inline std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : " ") + n;
    return text;
}
