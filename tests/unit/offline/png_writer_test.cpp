// PNG output through libpng: the colours come back as written whatever the
// source layout, and a failed write says why and removes only its own file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "offline/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Each source layout is written to a temporary file, read back and decoded with stb_image, so the
// check rests on a second PNG reader and not on the writer's own idea of the format.
TEST(PngWriter, RowsComeBackAsWrittenFromThreeOrFourBytesAPixel)
{
    constexpr int w = 5, h = 3;
    for (int bytesPerPixel : {3, 4}) {
        SCOPED_TRACE(bytesPerPixel);
        // Rows padded beyond the pixels: the stride, not the width, steps them.
        const size_t stride = size_t(w) * bytesPerPixel + 7;
        // The stride is 22 bytes for three-byte pixels and 27 for four. 0xEE stays in the row
        // padding and in the fourth byte of each pixel; the largest colour is 4 * 50 + 2 * 20 + 2
        // = 242, so neither wrapping nor a stray 0xEE (238) can pass for an expected value.
        std::vector<uint8_t> pixels(stride * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[size_t(y) * stride + size_t(x) * bytesPerPixel + c] = uint8_t(x * 50 + y * 20 + c);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(nullptr, f);
        std::string error;
        ASSERT_TRUE(writeRgbPng(f, pixels.data(), w, h, bytesPerPixel, stride, &error)) << error;
        // The writer leaves the stream open and positioned after its last byte, so the position is
        // the file's length. It has to be taken before the rewind.
        std::vector<uint8_t> png(size_t(std::ftell(f)));
        std::rewind(f);
        ASSERT_EQ(png.size(), std::fread(png.data(), 1, png.size(), f));
        std::fclose(f);
        int gw = 0, gh = 0, channels = 0;
        // A last argument of 0 keeps the file's own channel count, so the 3 expected below shows
        // that the fourth source byte was not stored as alpha.
        uint8_t* data = stbi_load_from_memory(png.data(), int(png.size()), &gw, &gh, &channels, 0);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(w, gw);
        EXPECT_EQ(h, gh);
        EXPECT_EQ(3, channels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(uint8_t(x * 50 + y * 20 + c), data[(y * w + x) * 3 + c]) << x << "," << y;
        stbi_image_free(data);
    }
}

TEST(PngWriter, AFailedWriteSaysWhyAndLeavesADeviceAlone)
{
    const std::vector<uint8_t> rgb(64 * 64 * 3, 128);
    std::string error;
    EXPECT_FALSE(writeRgbPngFile("/no-such-folder/x.png", rgb.data(), 64, 64, 3, 64 * 3, &error));
    EXPECT_NE(std::string::npos, error.find("cannot write /no-such-folder/x.png (No such file or directory)")) << error;

#ifndef _WIN32  // a full device: Linux's /dev/full
    EXPECT_FALSE(writeRgbPngFile("/dev/full", rgb.data(), 64, 64, 3, 64 * 3, &error));
    EXPECT_NE(std::string::npos, error.find("cannot write /dev/full (No space left on device)")) << error;
    struct stat info {};
    ASSERT_EQ(0, stat("/dev/full", &info));
    // The device node must still be there after the failure: a clean-up that removed whatever path
    // it was given would take the device with it.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
#endif
}

}  // namespace
