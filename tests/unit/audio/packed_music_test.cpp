// A packed program's music: it is taken before any pair on disk (and
// --verbose says which pair it won over), and the loader reads the packed
// bytes under the program's name as it reads files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/music_loader.h"
#include "audio/music_location.h"
#include "audio/packed_music.h"
#include "unit/audio/ogg_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string report(const MusicLocation& location, bool verbose)
{
    std::FILE* out = std::tmpfile();
    reportMusicLocation(location, verbose, out);
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += char(c);
    std::fclose(out);
    return text;
}

class PackedMusic : public ::testing::Test {
protected:
    void TearDown() override { choosePackedMusic({}, {}, {}); }
};

TEST_F(PackedMusic, WinsOverEveryPairOnDisk)
{
    const fs::path root = fs::absolute(fixtures::freshDir("packed_music_lookup"));
    const fs::path program = root / "myshow";
    MusicEnvironment environment{(root / "data").string(), std::nullopt, root / "bin" / "vantorix", program};
    const std::vector<MusicPlace> places = musicPlaces(environment);
    ASSERT_EQ(5u, places.size());
    EXPECT_TRUE(places[0].packed);
    EXPECT_EQ(program, places[0].dir);

    // Nothing on disk: the packed pair all the same, and nothing else said.
    MusicLocation found = findMusic(places);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(program, found.place.dir);
    EXPECT_EQ((program / "intro.ogg").string(), found.introPath());
    EXPECT_EQ((program / "loop.ogg").string(), found.loopPath());
    EXPECT_FALSE(found.unused);
    EXPECT_EQ("AUDIO: music from " + program.string() + " (packed into the program): intro.ogg and loop.ogg\n",
              report(found, true));

    // A whole pair in the data folder and a half pair elsewhere: the first
    // whole one is named as not used, and no half pair is noted.
    for (const char* file : {kIntroFile, kLoopFile}) {
        fs::create_directories(places[2].dir);
        std::ofstream(places[2].dir / file) << "x";
    }
    fs::create_directories(places[4].dir);
    std::ofstream(places[4].dir / kIntroFile) << "x";
    found = findMusic(places);
    EXPECT_EQ(program, found.place.dir);
    ASSERT_TRUE(found.unused);
    EXPECT_EQ(places[2].dir, found.unused->dir);
    EXPECT_TRUE(found.notes.empty());
    EXPECT_EQ("", report(found, false));
    EXPECT_NE(std::string::npos, report(found, true).find("AUDIO: intro.ogg and loop.ogg in " +
                                                          places[2].dir.string() +
                                                          " (the user's data folder) not used: the program plays "
                                                          "the music packed into it\n"))
        << report(found, true);
}

TEST_F(PackedMusic, TheLoaderReadsThePackedBytes)
{
    // Relative, as sox is given it (under Wine it reads no drive letters).
    const fs::path dir = fixtures::freshDir("packed_music_load");
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 3000, 2, 44100, "square 300"));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 5000, 2, 44100, "sawtooth 500"));
    MusicBuffer fromDisk, fromPack;
    std::string error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), fromDisk, error)) << error;

    // The program's name stands for the pair; the files on disk go away.
    const fs::path program = dir / "myshow";
    choosePackedMusic(program, fixtures::readBytes(dir / "intro.ogg"), fixtures::readBytes(dir / "loop.ogg"));
    fs::remove(dir / "intro.ogg");
    fs::remove(dir / "loop.ogg");
    EXPECT_EQ(program, packedMusicProgram());
    EXPECT_TRUE(processMusicEnvironment().packedProgram == program);
    ASSERT_TRUE(LoadMusic((program / "intro.ogg").string(), (program / "loop.ogg").string(), fromPack, error))
        << error;
    EXPECT_EQ(fromDisk.samples, fromPack.samples);
    EXPECT_EQ(3000, fromPack.introFrames);

    // Another name is a file on disk as ever, and says so when missing.
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(ReadMusicFile((dir / "intro.ogg").string(), bytes, error));
    EXPECT_NE(std::string::npos, error.find("not found")) << error;
}

}  // namespace
