// The vantorix executable with a shader folder that serves: it draws (a
// capture), so it runs with the OpenGL tests, not under the sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unit/app/run_process.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string kVantorix = VX_BINARY_DIR "/vantorix";
constexpr int kWidth = 64, kHeight = 36;

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Red, green and blue summed over the picture's middle row (raw RGBA).
struct RowSums {
    long red = 0, green = 0, blue = 0;
};
RowSums middleRow(const std::string& rgba)
{
    RowSums sums;
    const size_t row = size_t(kWidth) * 4 * (kHeight / 2);
    for (size_t i = row; i < row + size_t(kWidth) * 4; i += 4) {
        sums.red += uint8_t(rgba[i]);
        sums.green += uint8_t(rgba[i + 1]);
        sums.blue += uint8_t(rgba[i + 2]);
    }
    return sums;
}

bool magenta(const RowSums& s) { return s.red > 2 * s.green && s.blue > 2 * s.green; }

// A folder that serves: one line says which programs it gives, however
// many, and the picture is drawn with them: the scene (program 33) painted
// magenta comes out magenta through the grade (program 28, as built in),
// where the built-in scene does not.
TEST(ShaderFolderBinary, AShaderFolderIsNamedInOneLineAndDrawsThePicture)
{
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "binary_shaders";
    fs::remove_all(dir);
    fs::create_directories(dir / "prelude");
    const fs::path shaders = fs::path(VX_SOURCE_DIR) / "shaders";
    fs::copy_file(shaders / "program28.frag", dir / "program28.frag");
    std::string scene = textOf(shaders / "program33.frag");
    const std::string out = "out0 = vec4(c, 1.0);";
    ASSERT_NE(std::string::npos, scene.find(out));
    scene.replace(scene.find(out), out.size(), "out0 = vec4(1.0, 0.0, 1.0, 1.0);");
    std::ofstream(dir / "program33.frag") << scene;
    for (const auto& piece : fs::directory_iterator(shaders / "prelude"))
        fs::copy_file(piece.path(), dir / "prelude" / piece.path().filename());

    const std::vector<std::string> capture = {"--capture", "-", "--mode", "64x36", "--frames", "1", "--scale", "0.25"};
    std::vector<std::string> args = {kVantorix, "--shader-dir", dir.string()};
    args.insert(args.end(), capture.begin(), capture.end());
    const ProcessResult changed = runProcess(args, {}, 120);
    EXPECT_EQ(0, changed.status) << changed.err;
    std::vector<std::string> named;
    for (const std::string& line : splitLines(changed.err))
        if (line.rfind("SHADERS:", 0) == 0 || line.rfind("WATCH:", 0) == 0)
            named.push_back(line);
    EXPECT_EQ(std::vector<std::string>{"SHADERS: programs 28, 33 from " + dir.string()}, named) << changed.err;

    args = {kVantorix};
    args.insert(args.end(), capture.begin(), capture.end());
    const ProcessResult builtIn = runProcess(args, {}, 120);
    EXPECT_EQ(0, builtIn.status) << builtIn.err;
    ASSERT_EQ(size_t(kWidth) * kHeight * 4, changed.out.size());
    ASSERT_EQ(size_t(kWidth) * kHeight * 4, builtIn.out.size());
    const RowSums drawn = middleRow(changed.out), plain = middleRow(builtIn.out);
    EXPECT_TRUE(magenta(drawn)) << "the folder's scene is not drawn: " << drawn.red << " " << drawn.green << " "
                                << drawn.blue;
    EXPECT_FALSE(magenta(plain)) << "the built-in scene is magenta already";
}

}  // namespace
