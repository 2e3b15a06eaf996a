// vx_icon_crop, which turns a raw frame of `--capture -` into the desktop
// icon: the centred square, every pixel from its own place, alpha dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "unit/app/run_process.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Runs the built vx_icon_crop as a process of its own, feeds it a generated picture on standard
// input and decodes the PNG it writes. The same three colour formulas make the input and give the
// expected output, so each cropped pixel can be traced to its source position without a stored
// reference picture.
const std::string kCrop = VX_BINARY_DIR "/tools/vx_icon_crop";

// The weights of x and y differ in each channel, so a crop one pixel off or a swapped channel
// changes the values: (3, 1) gives 22, 17, 12.
uint8_t red(int x, int y) { return uint8_t(x * 7 + y); }
uint8_t green(int x, int y) { return uint8_t(y * 11 + x * 2); }
uint8_t blue(int x, int y) { return uint8_t((x * 3) ^ (y * 5)); }

// Writes a raw RGBA picture and runs the tool on it; the result's status.
ProcessResult crop(const fs::path& dir, int width, int height, size_t bytes, const std::string& side)
{
    std::vector<char> raw;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            raw.insert(raw.end(), {char(red(x, y)), char(green(x, y)), char(blue(x, y)), char(255)});
    // Cuts the picture to the length the case asks for; 60 bytes for a 4x4 picture leave out its
    // last pixel.
    raw.resize(bytes);
    std::ofstream(dir / "frame.raw", std::ios::binary).write(raw.data(), std::streamsize(raw.size()));
    // After sh -c the first argument becomes $0, here the tool, and "$@" holds width, height, side
    // and output path. $4 is that path, so "$4.raw" is the file written above. With exec the tool
    // replaces the shell, and the status is the tool's own.
    return runProcess({"sh", "-c", "exec \"$0\" \"$@\" < \"$4.raw\"", kCrop, std::to_string(width),
                       std::to_string(height), side, (dir / "frame").string()},
                      {}, 30);
}

TEST(IconCrop, WritesTheCentredSquare)
{
    struct Case { int width, height, side; };
    for (const Case c : {Case{9, 5, 4}, Case{6, 6, 6}, Case{7, 10, 3}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.side));
        const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "icon_crop";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ProcessResult r = crop(dir, c.width, c.height, size_t(c.width * c.height * 4), std::to_string(c.side));
        ASSERT_EQ(0, r.status) << r.err;
        // The tool names its output by the last argument.
        int w = 0, h = 0, channels = 0;
        uint8_t* png = stbi_load((dir / "frame").string().c_str(), &w, &h, &channels, 0);
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(w, c.side);
        EXPECT_EQ(h, c.side);
        EXPECT_EQ(channels, 3);
        // An odd remainder rounds towards the top left: 9x5 to 4 starts at (2, 0), 7x10 to 3 at
        // (2, 3), and 6x6 to 6 takes the whole picture.
        const int left = (c.width - c.side) / 2, top = (c.height - c.side) / 2;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const uint8_t* p = png + (y * c.side + x) * 3;
                ASSERT_EQ(p[0], red(left + x, top + y)) << x << "," << y;
                ASSERT_EQ(p[1], green(left + x, top + y)) << x << "," << y;
                ASSERT_EQ(p[2], blue(left + x, top + y)) << x << "," << y;
            }
        stbi_image_free(png);
    }
}

TEST(IconCrop, RefusesBadSizesAndShortInput)
{
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "icon_crop_bad";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Status 2 is for arguments the tool refuses, even though the input is complete; status 1
    // below is for input that ends early.
    EXPECT_EQ(2, crop(dir, 4, 4, 64, "5").status) << "a square larger than the picture";
    EXPECT_EQ(2, crop(dir, 4, 4, 64, "0").status);
    EXPECT_EQ(2, crop(dir, 4, 4, 64, "two").status);
    ProcessResult shortInput = crop(dir, 4, 4, 60, "2");
    EXPECT_EQ(1, shortInput.status);
    EXPECT_NE(shortInput.err.find("fewer than 64 bytes"), std::string::npos) << shortInput.err;
    // The folder is not emptied between the runs, so this covers all four: none of them may leave
    // an output file.
    EXPECT_FALSE(fs::exists(dir / "frame"));
}

}  // namespace
