#include "offline/report_file.h"

#include <cstdio>
#include <fstream>

bool writeReportFile(const std::string& path, const std::string& text, const char* tag)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", tag, path.c_str());
        return false;
    }
    return true;
}
