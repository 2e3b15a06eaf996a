// A scratch folder of the running test's own. ctest runs a suite's tests as
// processes side by side, so a folder named for the suite alone is shared by
// tests that each empty it when they start; and builds of other checkouts on
// the machine run the same tests at the same time, so each build's folders
// are apart.
#pragma once
#include <cctype>
#include <filesystem>
#include <functional>
#include <system_error>
#include <string>

#include <gtest/gtest.h>

// PARENT/NAME-SUITE.TEST, emptied and made (PARENT/NAME outside a test).
inline std::filesystem::path freshTestDir(const std::filesystem::path& parent, const std::string& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string own = name;
    if (test) {
        own += std::string("-") + test->test_suite_name() + "." + test->name();
        // Parameterized names carry '/' and may carry quotes.
        for (char& c : own)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
                c = '_';
    }
    const std::filesystem::path dir = parent / own;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The same under the test framework's temporary folder, in a folder of this
// build's own (named for where its test programs are; the temporary folder
// itself where that cannot be known).
inline std::filesystem::path freshTestDir(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return freshTestDir(::testing::TempDir(), name);
    const size_t build = std::hash<std::string>{}(program.parent_path().string());
    return freshTestDir(std::filesystem::path(::testing::TempDir()) / ("vx-" + std::to_string(build % 1000000007u)),
                        name);
}
