// The --json output of the measuring modes (--benchmark, --measure-clock):
// the report's text into a file, replaced whole.
#pragma once
#include <string>

// False after one line on stderr ("TAG: cannot write FILE") when the file
// cannot be written whole.
bool writeReportFile(const std::string& path, const std::string& text, const char* tag);

// Whether the report will be writable, asked before the work it reports on
// starts: the file is opened for appending (created, and removed again, when
// it did not exist), so an earlier report stays as it was. False after the
// same one line as writeReportFile.
bool reportFileWritable(const std::string& path, const char* tag);
