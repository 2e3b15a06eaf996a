// The video encoder without the show: which container a name asks for, the
// quality scale, every picture and a mono sound track in each container
// (checked with ffprobe), and a full disk reported as a failure, never as a
// video.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gl/offline/shell_output.h"
#include "offline/video_encoder.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Drives VideoEncoder through create, addPicture for each picture and finish, with pictures and
// sound computed on the spot, and reads the results back with ffprobe and ffmpeg, which must be
// installed. The two helpers that choose a container and a CRF value are checked by tables,
// without an encoder. Each step reports through a shared error string, and the full-disk test
// accepts the failure from whichever step meets it first.
TEST(VideoEncoder, TheExtensionNamesTheContainer)
{
    // Only the ending of the last path component counts, in either case: Show.MKV is a Matroska
    // file, while clips.mkv/show has its dot in the folder's name. A bare "mp4" or a trailing dot
    // names no container.
    struct Case {
        const char* name;
        std::optional<VideoContainer> container;
    };
    const Case cases[] = {
        {"show.mp4", VideoContainer::Mp4},     {"out/Show.MKV", VideoContainer::Mkv},
        {"a.b.webm", VideoContainer::Webm},    {"show.avi", std::nullopt},
        {"show.mp4.partial", std::nullopt},    {"mp4", std::nullopt},
        {"clips.mkv/show", std::nullopt},      {"show.", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.container, containerForFileName(c.name)) << c.name;
}

TEST(VideoEncoder, QualityRunsOverEachCodecsWholeCrfRange)
{
    // The scale is reversed, since a lower CRF means better quality: 100 gives 0, and 0 gives the
    // codec's maximum, 51 or 63. Quality 65 leaves 35 percent of the range, 17.85 rounded to 18 or
    // 22.05 rounded to 22. Values outside 0 to 100 count as the nearer end.
    struct Case {
        VideoContainer container;
        int quality, crf;
    };
    const Case cases[] = {
        {VideoContainer::Mp4, 0, 51},   {VideoContainer::Mp4, 100, 0},  {VideoContainer::Mp4, 65, 18},
        {VideoContainer::Mkv, 65, 18},  {VideoContainer::Webm, 0, 63},  {VideoContainer::Webm, 100, 0},
        {VideoContainer::Webm, 65, 22}, {VideoContainer::Mp4, 150, 0},  {VideoContainer::Webm, -5, 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.crf, crfForQuality(c.container, c.quality)) << int(c.container) << " " << c.quality;
}

RgbaImage picture(int w, int h, int k)
{
    RgbaImage image;
    image.width = w;
    image.height = h;
    // k shifts red and blue, so successive pictures differ, and i / w * 5 is integer division
    // first, five times the row. In picture 1, 48 wide, pixel 50 is 107, 5, 37: red is 363 wrapped
    // to a byte.
    for (int i = 0; i < w * h; ++i)
        image.pixels.insert(image.pixels.end(),
                            {uint8_t(i * 7 + k * 13), uint8_t(i / w * 5), uint8_t(k * 31 + i % 11), 255});
    return image;
}

VideoSound monoRamp(uint64_t frames)
{
    VideoSound sound;
    sound.channels = 1;
    sound.frames = frames;
    // Each sample depends only on its absolute position, so the encoder may ask for blocks of any
    // size and gets the same signal. Frame 300 gives 29100 % 20000 = 9100, and the largest
    // possible value, 19999, fits in int16_t.
    sound.read = [](uint64_t first, size_t count, int16_t* out) {
        for (size_t i = 0; i < count; ++i)
            out[i] = int16_t((first + i) * 97 % 20000);
    };
    return sound;
}

TEST(VideoEncoder, EveryPictureAndTheSoundReachEachContainer)
{
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "video-encoder";
    fs::create_directories(dir);
    for (const char* name : {"ramp.mp4", "ramp.mkv", "ramp.webm"}) {
        SCOPED_TRACE(name);
        VideoSettings settings;
        // Dereferencing is allowed because each of the three names has a known extension.
        settings.container = *containerForFileName(name);
        settings.width = 48;
        settings.height = 32;
        settings.fps = 10;
        // Passed by pointer and declared before the encoder, so it is destroyed after it.
        const VideoSound sound = monoRamp(44100);  // one second: ten pictures
        std::string error;
        std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create((dir / name).string(), settings, &sound, &error);
        ASSERT_TRUE(encoder) << error;
        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE(encoder->addPicture(picture(48, 32, k), &error)) << error;
        // The file is complete only after finish, so it has to come before the probing.
        ASSERT_TRUE(encoder->finish(&error)) << error;
        // With -count_frames ffprobe decodes the streams and counts real frames instead of
        // trusting the header. The compact form prints one line per stream.
        const std::string streams = shellOutput("ffprobe -v error -count_frames -show_entries "
                                                "stream=codec_type,nb_read_frames,channels -of compact=p=0 " +
                                                (dir / name).string());
        const size_t video = streams.find("codec_type=video");
        ASSERT_NE(std::string::npos, video) << streams;
        // The search is cut to the video stream's line, because the audio line carries a frame
        // count too.
        EXPECT_NE(std::string::npos,
                  streams.substr(video, streams.find('\n', video) - video).find("nb_read_frames=10")) << streams;
        const size_t audio = streams.find("codec_type=audio");
        ASSERT_NE(std::string::npos, audio) << streams;
        // The sound goes in with one channel, yet the stored track has two.
        EXPECT_NE(std::string::npos, streams.substr(audio, streams.find('\n', audio) - audio).find("channels=2"))
            << streams;
        // The whole second of sound, give or take a codec frame of padding.
        const double seconds = std::atof(
            shellOutput("ffmpeg -v error -i " + (dir / name).string() +
                        " -map 0:a -f s16le -ac 1 -ar 44100 - | wc -c").c_str()) / 2 / 44100;
        // The decoded samples are mono and take 2 bytes each, so 88200 bytes / 2 / 44100 is 1
        // second. The tolerance of 0.03 s is 1323 samples.
        EXPECT_NEAR(1.0, seconds, 0.03);
    }
}

TEST(VideoEncoder, AFullDiskFailsTheVideoInEveryContainer)
{
    // /dev/full takes the file open and refuses every byte written to it.
    for (VideoContainer container : {VideoContainer::Mp4, VideoContainer::Mkv, VideoContainer::Webm}) {
        // The path /dev/full has no extension, so the container is named in the settings alone.
        SCOPED_TRACE(int(container));
        VideoSettings settings;
        settings.container = container;
        settings.width = 64;
        settings.height = 36;
        settings.fps = 25;
        const VideoSound sound = monoRamp(44100);
        std::string error;
        // Whichever write meets the full disk first (the MP4 header is
        // written at once), the video fails.
        std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("/dev/full", settings, &sound, &error);
        // Once a step fails, no later one runs, so error keeps the message of the first failure. A
        // null encoder skips both the pictures and finish.
        bool ok = encoder != nullptr;
        for (int k = 0; k < 25 && ok; ++k)
            ok = encoder->addPicture(picture(64, 36, k), &error);
        if (ok)
            ok = encoder->finish(&error);
        EXPECT_FALSE(ok);
        EXPECT_NE(std::string::npos, error.find("No space left on device")) << error;
    }
}

TEST(VideoEncoder, RefusesAFileItCannotCreateAndAPictureOfAnotherSize)
{
    VideoSettings settings;
    settings.width = 32;
    settings.height = 18;
    settings.fps = 30;
    std::string error;
    // A null sound pointer asks for a video without sound, which the second create below accepts.
    EXPECT_FALSE(VideoEncoder::create("/no-such-folder/show.mp4", settings, nullptr, &error));
    EXPECT_NE(std::string::npos, error.find("cannot create /no-such-folder/show.mp4")) << error;

    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "video-encoder";
    fs::create_directories(dir);
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create((dir / "size.mkv").string(), settings, nullptr, &error);
    ASSERT_TRUE(encoder) << error;
    // Only the width is wrong, 16 against 32; the height matches, so a check of the height alone
    // would let this picture through.
    EXPECT_FALSE(encoder->addPicture(picture(16, 18, 0), &error));
    EXPECT_NE(std::string::npos, error.find("wrong size")) << error;
}

}  // namespace
