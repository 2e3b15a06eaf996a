// The placeholder music the build makes (tools/make_music.sh) is what the
// player expects: a short stereo intro and a loop of about half a minute.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/music_loader.h"
#include "test_paths.h"

TEST(DefaultMusic, LoadsAsAShortIntroAndALongLoop)
{
    const std::filesystem::path dir = std::filesystem::path(VX_BINARY_DIR) / "music";
    ASSERT_TRUE(std::filesystem::exists(dir / "loop.ogg")) << "build the vx_music target first";
    MusicBuffer music;
    std::string error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), music, error)) << error;
    EXPECT_EQ(music.channelCount, 2);
    // Whole bars of 16 × 5512 frames: 2 bars of intro, 16 of loop.
    EXPECT_EQ(music.introFrames, 2 * 16 * 5512);
    EXPECT_EQ(music.totalFrames - music.introFrames, 16 * 16 * 5512);
    const auto [low, high] = std::minmax_element(music.samples.begin(), music.samples.end());
    EXPECT_LT(*low, -8000) << "the music is too quiet";
    EXPECT_GT(*high, 8000) << "the music is too quiet";
}
