/*
 * Writes a report's text to a file and can test beforehand, without harming an earlier report,
 * that the path accepts writing.
 */
#include "offline/report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

bool writeReportFile(const std::string& path, const std::string& text, const char* tag)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so a late write error shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", tag, path.c_str());
        return false;
    }
    return true;
}

bool reportFileWritable(const std::string& path, const char* tag)
{
    std::error_code ec;
    // Has to be asked before fopen, because mode "ab" creates a missing file.
    const bool existed = std::filesystem::exists(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) {
        std::fprintf(stderr, "%s: cannot write %s (%s)\n", tag, path.c_str(), std::strerror(errno));
        return false;
    }
    std::fclose(f);
    if (!existed)
        std::filesystem::remove(path, ec);
    return true;
}
