// The --json report of the measuring modes: whether it can be written is
// asked before the work, and asking changes nothing on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "offline/report_file.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Prepares a folder with one earlier report and one subfolder, asks reportFileWritable about four
// paths and only then looks at what is on disk. The real write comes last, so that it cannot hide
// a file left behind by the asking.
std::string contents(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReportFile, AskingWhetherItCanBeWrittenChangesNothing)
{
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "report-file";
    fs::remove_all(dir);
    fs::create_directories(dir / "a-folder");
    std::ofstream(dir / "earlier.json") << "{\"earlier\": 1}\n";

    // The two refusals differ: one path lies in a folder that does not exist, the other is itself
    // a folder.
    struct Case {
        fs::path path;
        bool writable;
    } cases[] = {
        {dir / "new.json", true},
        {dir / "earlier.json", true},
        {dir / "no-such-folder" / "b.json", false},
        {dir / "a-folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.writable, reportFileWritable(c.path.string(), "TAG"));
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.writable)
            EXPECT_EQ("", err);
        else
            EXPECT_EQ(0u, err.rfind("TAG: cannot write " + c.path.string(), 0)) << err;
    }
    EXPECT_FALSE(fs::exists(dir / "new.json")) << "a report that was not there is not left behind";
    // Opening the file in a truncating mode to find out would have emptied this earlier report.
    EXPECT_EQ("{\"earlier\": 1}\n", contents(dir / "earlier.json"));
    // new.json was just shown to be absent, so its contents below can only come from this call.
    EXPECT_TRUE(writeReportFile((dir / "new.json").string(), "{}\n", "TAG"));
    EXPECT_EQ("{}\n", contents(dir / "new.json"));
}

}  // namespace
