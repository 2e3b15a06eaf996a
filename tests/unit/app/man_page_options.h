// Test helper: the option names of the man page (the heads of its OPTIONS
// section) and of --help (every --name in the text), to keep the two in step.
#pragma once
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line after each `.TP` of the OPTIONS section, as written; `inOptions`
// when the text is that section's list alone, without its .SH line.
inline std::vector<std::string> optionHeads(const std::string& roff, bool inOptions = false)
{
    std::vector<std::string> heads;
    std::istringstream in(roff);
    bool head = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (inOptions && head)
            heads.push_back(line);
        head = inOptions && line == ".TP";
    }
    return heads;
}

// The option a head names, in roff as \fB\-\-name\fR ...
inline std::string headOption(const std::string& head)
{
    const std::regex option(R"(^\\fB((\\-)+[a-z][a-z\\-]*)\\f)");
    std::smatch m;
    if (!std::regex_search(head, m, option))
        return "(unreadable head: " + head + ")";
    return std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-");
}

// Every `.TP` head of the OPTIONS section names one option; the options
// named elsewhere in the page do not count.
inline std::set<std::string> manPageOptions(const std::string& manPath)
{
    std::set<std::string> names;
    for (const std::string& head : optionHeads(fileText(manPath)))
        names.insert(headOption(head));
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
