// The vantorix executable with a shader folder that serves: it draws (a
// capture), so it runs with the OpenGL tests, not under the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "unit/app/run_process.h"
#include "test_paths.h"

namespace {

const std::string kVantorix = VX_BINARY_DIR "/vantorix";

// A folder that serves: one line says which programs it gives, however
// many, and the capture is drawn with them.
TEST(ShaderFolderBinary, AShaderFolderIsNamedInOneLine)
{
    const std::string dir = std::string(VX_TEST_DATA_DIR) + "/binary_shaders";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/prelude");
    for (const char* stage : {"program28.frag", "program33.frag"})
        std::filesystem::copy_file(std::string(VX_SOURCE_DIR) + "/shaders/" + stage, dir + "/" + stage);
    for (const auto& piece : std::filesystem::directory_iterator(std::string(VX_SOURCE_DIR) + "/shaders/prelude"))
        std::filesystem::copy_file(piece.path(), dir + "/prelude/" + piece.path().filename().string());
    ProcessResult r = runProcess({kVantorix, "--shader-dir", dir, "--capture", dir + "/out", "--mode", "64x36",
                                  "--frames", "1", "--scale", "0.25"},
                                 {}, 120);
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> named;
    for (const std::string& line : splitLines(r.err))
        if (line.rfind("SHADERS:", 0) == 0 || line.rfind("WATCH:", 0) == 0)
            named.push_back(line);
    EXPECT_EQ(std::vector<std::string>{"SHADERS: programs 28, 33 from " + dir}, named) << r.err;
}

}  // namespace
