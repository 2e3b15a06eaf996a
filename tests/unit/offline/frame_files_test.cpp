// The two output forms of a captured frame: raw RGBA bytes exactly as held,
// and an RGB PNG that decodes to the same colours.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <stb_image.h>

#include "offline/frame_files.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Builds small synthetic images, passes them through the raw and PNG writers and reads the results
// back by another route: fread for the raw bytes, stb_image for the PNG. Frame naming and the
// preparing of a capture folder are checked from outside too, by the strings returned, the lines
// on stderr and the files left on disk. Where a failure is expected, the message is checked as
// well as the false result.
RgbaImage gradient(int w, int h)
{
    RgbaImage image;
    image.width = w;
    image.height = h;
    // Pixels go in row by row, x fastest, so pixel (x, y) starts at byte (y * w + x) * 4. Red
    // follows x, green follows y and blue mixes both, so swapped axes or channels show up: pixel
    // (2, 1) holds 18, 17, 3, 255. At 64x64 the products pass 255 and wrap in the cast, but that
    // image's bytes are not compared.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 17),
                                                     static_cast<uint8_t>(x ^ y), 255});
    return image;
}

TEST(FrameFiles, FrameNamesCountFromZeroWithSixDigits)
{
    // Six digits are the least, not the most: 1234567 keeps all seven. Joining the expected name
    // with fs::path gives it the platform's own separator.
    EXPECT_EQ((fs::path("out") / "frame-000000.png").string(), captureFrameFileName("out", 0));
    EXPECT_EQ((fs::path("a/b") / "frame-001234.png").string(), captureFrameFileName("a/b", 1234));
    EXPECT_EQ((fs::path("d") / "frame-1234567.png").string(), captureFrameFileName("d", 1234567));
}

TEST(FrameFiles, RawFrameIsTheBytesAsHeld)
{
    const RgbaImage image = gradient(5, 3);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(nullptr, f);
    std::string error;
    ASSERT_TRUE(writeRawFrame(image, f, &error)) << error;
    // The second frame goes to the same stream to show that frames follow one another with no
    // header or padding: 2 * 60 bytes.
    ASSERT_TRUE(writeRawFrame(image, f, &error)) << error;
    // C requires a reposition between writing and reading on one stream.
    std::rewind(f);
    // The buffer has one byte to spare, so a writer that added anything would make fread return
    // 121 instead of 120. The spare byte is dropped before the comparison.
    std::vector<uint8_t> got(2 * 5 * 3 * 4 + 1);
    EXPECT_EQ(2u * 5 * 3 * 4, std::fread(got.data(), 1, got.size(), f));
    got.pop_back();
    // The index wraps after one frame: byte 60 is compared with byte 0 of the image again.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(image.pixels[i % image.pixels.size()], got[i]) << i;
    std::fclose(f);
}

TEST(FrameFiles, RawFrameIntoAClosedPipeFails)
{
    int fds[2];
#ifdef _WIN32
    ASSERT_EQ(0, _pipe(fds, 4096, _O_BINARY));
    _close(fds[0]);
    std::FILE* f = _fdopen(fds[1], "wb");
#else
    ASSERT_EQ(0, pipe(fds));
    close(fds[0]);
    std::FILE* f = fdopen(fds[1], "wb");
    // No SIGPIPE death in the test process: the capture ignores the signal too.
    signal(SIGPIPE, SIG_IGN);
#endif
    ASSERT_NE(nullptr, f);
    std::string error;
    // The failure must come back from this call. A writer that left the bytes in stdio's buffer,
    // to fail only at fclose, would not pass.
    EXPECT_FALSE(writeRawFrame(gradient(64, 64), f, &error));
    EXPECT_NE(std::string::npos, error.find("cannot write to the output stream")) << error;
#ifndef _WIN32
    // Windows' C runtime calls it an invalid argument.
    EXPECT_NE(std::string::npos, error.find("Broken pipe")) << error;
#endif
    std::fclose(f);
}

TEST(FrameFiles, PngDecodesToTheSameColours)
{
    const RgbaImage image = gradient(7, 4);
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "frame-files";
    fs::create_directories(dir);
    const fs::path path = dir / "gradient.png";
    std::string error;
    ASSERT_TRUE(writePngFile(image, path.string(), &error)) << error;
    int w = 0, h = 0, channels = 0;
    // The last argument 0 keeps the channels the file has, so the 3 expected below shows that no
    // alpha was stored.
    uint8_t* data = stbi_load(path.string().c_str(), &w, &h, &channels, 0);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(7, w);
    EXPECT_EQ(4, h);
    EXPECT_EQ(3, channels);
    // The strides differ, 4 bytes held against 3 decoded: for pixel 10, bytes 40 to 42 are
    // compared with 30 to 32.
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(image.pixels[i * 4 + c], data[i * 3 + c]) << i;
    stbi_image_free(data);

    // A missing parent folder makes the write fail; the writer is not expected to create it.
    EXPECT_FALSE(writePngFile(image, (dir / "no-such-dir" / "x.png").string(), &error));
    EXPECT_NE(std::string::npos, error.find("cannot write")) << error;
}

}  // namespace

namespace {

// A capture folder holds one capture's files only: an earlier capture's
// frames and audio.wav are refused, or removed with --overwrite; anything
// else in the folder is left alone.
TEST(FrameFiles, CaptureFolderHoldsOneCaptureOnly)
{
    // The .partial file counts as a frame, which is why the messages below speak of 3 frames.
    const std::vector<std::string> earlier = {"frame-000000.png", "frame-000001.png", "frame-000002.png.partial",
                                              "audio.wav"};
    // Near misses of the capture's names: a letter or nothing in place of the digits, another
    // extension, something after .wav. None may be counted or removed.
    const std::vector<std::string> others = {"notes.txt", "frame-x.png", "frame-.png", "frame-000001.jpg",
                                             "audio.wav.txt"};
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool overwrite;
        bool ready;
        const char* said;  // start of the line on stderr, "" for none
        std::vector<std::string> left;
    } cases[] = {
        {"a new folder", {}, false, true, "", {}},
        {"other files only", others, false, true, "", others},
        {"an earlier capture is refused", earlier, false, false,
         "CAPTURE: %s already holds 3 frames and audio.wav of an earlier capture; add --overwrite", earlier},
        {"a lone partial frame counts", {"frame-000007.png.partial"}, false, false, "CAPTURE: %s already holds 1 frame of",
         {"frame-000007.png.partial"}},
        {"a lone audio.wav counts", {"audio.wav"}, false, false, "CAPTURE: %s already holds audio.wav of", {"audio.wav"}},
        {"--overwrite removes that capture only", [&] {
             std::vector<std::string> all = earlier;
             all.insert(all.end(), others.begin(), others.end());
             return all;
         }(),
         true, true, "CAPTURE: removed the 3 frames and audio.wav of an earlier capture from %s", others},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "capture-folder" / std::to_string(n++);
        fs::remove_all(dir);
        // With no files the folder stays absent, so the first case also shows that
        // prepareCaptureDirectory creates it.
        if (!c.files.empty())
            fs::create_directories(dir);
        for (const std::string& f : c.files)
            std::ofstream(dir / f) << f;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.ready, prepareCaptureDirectory(dir.string(), c.overwrite));
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.said == '\0') {
            EXPECT_EQ("", err);
        } else {
            char said[512];
            // The expected text is a format whose %s takes this case's folder. It is compared as a
            // prefix, so the line may go on after it.
            std::snprintf(said, sizeof said, c.said, dir.string().c_str());
            EXPECT_EQ(0u, err.rfind(said, 0)) << err;
            EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        }
        // This has to stop the test, because directory_iterator throws on a folder that does not
        // exist.
        ASSERT_TRUE(fs::is_directory(dir));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir))
            left.push_back(entry.path().filename().string());
        std::vector<std::string> want = c.left;
        // Directory iteration has no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(left.begin(), left.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, left);
    }
}

}  // namespace
