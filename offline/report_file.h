// The --json output of the measuring modes (--benchmark, --measure-clock):
// the report's text into a file, replaced whole.
#pragma once
#include <string>

// False after one line on stderr ("TAG: cannot write FILE") when the file
// cannot be written whole.
bool writeReportFile(const std::string& path, const std::string& text, const char* tag);
