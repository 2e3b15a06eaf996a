/*
 * Runs LoadMusic on small files made for each test and looks at the joined buffer, the warnings
 * and the error line. Vorbis is lossy, so expected samples come from another load, either of one
 * file given as both intro and loop or of the same pair without stray bytes, and not from the
 * synthesised wave. Inputs that must load have a test each. Inputs that must be refused are rows
 * of one table: each row makes its own files, and a single parameterised test expects the same
 * outcome from every row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "audio/music_loader.h"
#include "unit/audio/ogg_fixtures.h"

namespace {

namespace fs = std::filesystem;

// A successful load cannot leave these values: introFrames equals totalFrames, and a loop without
// frames is refused. Whatever a failed load writes therefore shows up.
MusicBuffer sentinel()
{
    MusicBuffer music;
    music.samples = {7, 7, 7};
    music.channelCount = 3;
    music.introFrames = 1;
    music.totalFrames = 1;
    return music;
}

TEST(LoadMusic, JoinsIntroAndLoopIntoOneBuffer)
{
    const fs::path dir = fixtures::freshDir("join");
    // The parts differ in wave and in length, so swapped or misplaced parts cannot pass.
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 3000, 2, 44100, "square 300"));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 5000, 2, 44100, "sawtooth 500"));

    MusicBuffer intro, loop, joined;
    std::string error;
    // Each file alone (as both parts) gives its own decoded samples.
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "intro.ogg").string(), intro, error)) << error;
    ASSERT_TRUE(LoadMusic((dir / "loop.ogg").string(), (dir / "loop.ogg").string(), loop, error)) << error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), joined, error)) << error;

    EXPECT_EQ(joined.channelCount, 2);
    EXPECT_EQ(joined.introFrames, 3000);
    EXPECT_EQ(joined.totalFrames, 8000);
    ASSERT_EQ(joined.samples.size(), 16000u);
    // 3000 stereo frames are 6000 samples. The reference holds the file twice, 12000 samples, and
    // std::equal reads only its first half.
    EXPECT_TRUE(std::equal(joined.samples.begin(), joined.samples.begin() + 6000, intro.samples.begin()));
    EXPECT_TRUE(std::equal(joined.samples.begin() + 6000, joined.samples.end(), loop.samples.begin()));
    // Sound, not silence, was decoded.
    EXPECT_NE(*std::max_element(joined.samples.begin(), joined.samples.end()), 0);
}

TEST(LoadMusic, AcceptsAnIntroWithoutFrames)
{
    const fs::path dir = fixtures::freshDir("empty_intro");
    // An empty intro is fine because the loop then simply starts at frame 0; an empty loop is
    // refused, as the table below shows.
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 0));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 3000));
    MusicBuffer music;
    std::string error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), music, error)) << error;
    EXPECT_EQ(music.introFrames, 0);
    EXPECT_EQ(music.totalFrames, 3000);
    EXPECT_EQ(music.samples.size(), 6000u);
}

TEST(LoadMusic, KeepsTheRecordedFramesWhateverTheRate)
{
    const fs::path dir = fixtures::freshDir("rate");
    // Resampling to 44100 would turn these 1000 frames into 2000 and the loop's 2205 into about
    // 2026, so the counts below tell the two apart.
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 1000, 2, 22050));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 2205, 2, 48000));
    MusicBuffer music;
    std::string error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), music, error)) << error;
    // No resampling: the frames are those the files hold, played at 44100.
    EXPECT_EQ(music.introFrames, 1000);
    EXPECT_EQ(music.totalFrames, 3205);
}

TEST(LoadMusic, SpreadsAMonoIntroOverTheLoopsChannels)
{
    const fs::path dir = fixtures::freshDir("mono_intro");
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 1500, 1));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 2000, 2));
    MusicBuffer mono, music;
    std::string error;
    // With a mono file as both parts the result stays mono, so sample f is frame f.
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "intro.ogg").string(), mono, error)) << error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), music, error)) << error;
    ASSERT_EQ(music.channelCount, 2);
    ASSERT_EQ(music.introFrames, 1500);
    for (int f = 0; f < 1500; ++f) {
        ASSERT_EQ(music.samples[size_t(2 * f)], mono.samples[size_t(f)]) << "frame " << f;
        ASSERT_EQ(music.samples[size_t(2 * f + 1)], mono.samples[size_t(f)]) << "frame " << f;
    }
}

TEST(LoadMusic, MixesAStereoIntroDownForAMonoLoop)
{
    const fs::path dir = fixtures::freshDir("mono_loop");
    // Different tones left and right, so that the mix is neither channel.
    ASSERT_TRUE(fixtures::sox(44100, 2, "\"" + (dir / "intro.ogg").string()
                                            + "\" synth 1500s square 300 sine 700 gain -6"));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 2000, 1));
    MusicBuffer stereo, music;
    std::string error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "intro.ogg").string(), stereo, error)) << error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), music, error)) << error;
    ASSERT_EQ(music.channelCount, 1);
    ASSERT_EQ(music.totalFrames, 3500);
    for (int f = 0; f < 1500; ++f) {
        // The sum is taken in int because two 16-bit samples can exceed 16 bits. The division
        // rounds towards zero: 3 and -6 give -1, where a shift would give -2.
        const int left = stereo.samples[size_t(2 * f)], right = stereo.samples[size_t(2 * f + 1)];
        ASSERT_EQ(music.samples[size_t(f)], (left + right) / 2) << "frame " << f;
    }
}

// Bytes after the final page are ignored with one warning per file; the
// music decodes exactly as without them.
TEST(LoadMusic, PlaysAStreamFollowedByStrayBytes)
{
    const fs::path dir = fixtures::freshDir("stray");
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 3000, 2, 44100, "square 300"));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 5000, 2, 44100, "sawtooth 500"));
    MusicBuffer clean;
    std::string error;
    ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), clean, error)) << error;

    const struct {
        const char* name;
        // No tail holds a complete "OggS" marker, which would count as the start of another page.
        // That case is refused as truncated in the table below.
        std::vector<unsigned char> tail;
    } cases[] = {
        {"one byte", {0x0a}},
        {"an ID3v1 tag", [] {
             // An ID3v1 tag is 128 bytes long and begins with "TAG".
             std::vector<unsigned char> tag(128, ' ');
             std::copy_n("TAG", 3, tag.begin());
             return tag;
         }()},
        {"zero padding", std::vector<unsigned char>(4000, 0)},
        {"three bytes of a page marker", {'O', 'g', 'g'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tail's length keeps the copies apart, so two cases of equal length would share one
        // file.
        const fs::path loop = dir / (std::string("loop_") + std::to_string(c.tail.size()) + ".ogg");
        fs::copy_file(dir / "loop.ogg", loop, fs::copy_options::overwrite_existing);
        fixtures::appendBytes(loop, c.tail);
        MusicBuffer music;
        // A new list for each case, so the count of one below belongs to this loop file alone; the
        // intro has no stray bytes and adds none.
        std::vector<std::string> warnings;
        ASSERT_TRUE(LoadMusic((dir / "intro.ogg").string(), loop.string(), music, error, &warnings)) << error;
        EXPECT_EQ(music.samples, clean.samples);
        EXPECT_EQ(music.introFrames, clean.introFrames);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(loop.string()), std::string::npos) << warnings[0];
        // The word is not adapted to the number: a single stray byte is expected as "1 bytes".
        EXPECT_NE(warnings[0].find(std::to_string(c.tail.size()) + " bytes"), std::string::npos) << warnings[0];
    }
}

// Every bad input: false, `music` untouched, one line naming the file and why.
struct BadCase {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // makes intro.ogg / loop.ogg as the case needs
    // The file the error must name, which is the one at fault and not always the one the row
    // touched last.
    const char* namedFile;
    const char* reason;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside BadCase. Without
// it a failing row would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }


// Rows call this and then spoil one file, so the other cannot be the reason for the refusal. A
// failed ASSERT leaves only this function; the caller runs on until the test itself looks for
// fatal failures.
void validPair(const fs::path& dir)
{
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 2000));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 2000));
}

void cutFile(const fs::path& path, size_t keep)
{
    std::vector<unsigned char> bytes = fixtures::readBytes(path);
    // If the file were shorter than `keep`, resize would pad it with zeros instead of cutting it.
    ASSERT_GT(bytes.size(), keep);
    bytes.resize(keep);
    fixtures::writeBytes(path, bytes);
}

// Rows with two faults also fix the order of the checks: with neither file there, the intro is the
// one reported. Each name must be unique, since it becomes both a directory and a test name.
const BadCase kBadCases[] = {
    {"missing intro", [](const fs::path& d) { ASSERT_TRUE(fixtures::makeOgg(d / "loop.ogg", 2000)); }, "intro.ogg",
     "not found"},
    {"missing loop", [](const fs::path& d) { ASSERT_TRUE(fixtures::makeOgg(d / "intro.ogg", 2000)); }, "loop.ogg",
     "not found"},
    {"neither file", [](const fs::path&) {}, "intro.ogg", "not found"},
    {"empty intro",
     [](const fs::path& d) {
         validPair(d);
         fixtures::writeBytes(d / "intro.ogg", {});
     },
     "intro.ogg", "empty"},
    {"empty loop",
     [](const fs::path& d) {
         validPair(d);
         fixtures::writeBytes(d / "loop.ogg", {});
     },
     "loop.ogg", "empty"},
    {"intro is a directory",
     [](const fs::path& d) {
         ASSERT_TRUE(fixtures::makeOgg(d / "loop.ogg", 2000));
         // A directory exists under the right name, so a test for existence alone would let it
         // pass.
         fs::create_directory(d / "intro.ogg");
     },
     "intro.ogg", "directory"},
    {"loop is a directory",
     [](const fs::path& d) {
         ASSERT_TRUE(fixtures::makeOgg(d / "intro.ogg", 2000));
         fs::create_directory(d / "loop.ogg");
     },
     "loop.ogg", "directory"},
    {"not an Ogg file",
     [](const fs::path& d) {
         validPair(d);
         // "-t wav" overrides the type sox would take from the extension. The file is sound audio
         // under an .ogg name, so only its content can give it away.
         ASSERT_TRUE(fixtures::sox(44100, 2, "-t wav \"" + (d / "intro.ogg").string() + "\" synth 2000s sine 300"));
     },
     "intro.ogg", "not an Ogg file"},
    {"text file",
     [](const fs::path& d) {
         validPair(d);
         const std::string text = "this is not music\n";
         // The braces pick the iterator constructor, because string iterators do not convert to
         // unsigned char.
         fixtures::writeBytes(d / "loop.ogg", {text.begin(), text.end()});
     },
     "loop.ogg", "not an Ogg file"},
    {"Ogg but not Vorbis",
     [](const fs::path& d) {
         validPair(d);
         // Spoil the codec's name in the identification header.
         std::vector<unsigned char> bytes = fixtures::readBytes(d / "intro.ogg");
         const std::string tag = "vorbis";
         auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
         ASSERT_NE(at, bytes.end());
         // Six letters replace six, so no offset moves and the file still begins with its Ogg
         // marker. The reason must therefore differ from that of a file that is not Ogg at all.
         std::copy_n("flacco", 6, at);
         fixtures::writeBytes(d / "intro.ogg", bytes);
     },
     "intro.ogg", "not an Ogg Vorbis stream"},
    {"intro cut in the middle",
     [](const fs::path& d) {
         ASSERT_TRUE(fixtures::makeOgg(d / "intro.ogg", 44100));
         ASSERT_TRUE(fixtures::makeOgg(d / "loop.ogg", 2000));
         // Multiplying first keeps the whole-number division useful: 9999 bytes give 5999, while 6
         // / 10 on its own would be 0.
         cutFile(d / "intro.ogg", fs::file_size(d / "intro.ogg") * 6 / 10);
     },
     "intro.ogg", "truncated"},
    {"loop short of its last bytes",
     [](const fs::path& d) {
         validPair(d);
         // An Ogg page header alone takes 27 bytes, so losing 10 always cuts into the last page
         // and leaves the earlier ones whole.
         cutFile(d / "loop.ogg", fs::file_size(d / "loop.ogg") - 10);
     },
     "loop.ogg", "truncated"},
    {"a chained stream cut in its first page",
     [](const fs::path& d) {
         validPair(d);
         std::vector<unsigned char> next = fixtures::readBytes(d / "intro.ogg");
         // The first page of a Vorbis stream is 58 bytes, so 40 end inside it. Unlike the stray
         // bytes above, the complete marker makes this a page that was begun.
         next.resize(40);  // "OggS" and part of a page
         fixtures::appendBytes(d / "loop.ogg", next);
     },
     "loop.ogg", "truncated"},
    {"only the Ogg headers",
     [](const fs::path& d) {
         validPair(d);
         // Past the 58 bytes of the first page, this ends in the headers that follow, before any
         // sound. It must read as truncated, not as a loop without frames.
         cutFile(d / "loop.ogg", 100);
     },
     "loop.ogg", "truncated"},
    {"loop without frames",
     [](const fs::path& d) {
         ASSERT_TRUE(fixtures::makeOgg(d / "intro.ogg", 2000));
         // A complete stream that holds no sound, so nothing is truncated, but there would be
         // nothing to repeat.
         ASSERT_TRUE(fixtures::makeOgg(d / "loop.ogg", 0));
     },
     "loop.ogg", "no sound frames"},
    {"both without frames",
     [](const fs::path& d) {
         // The empty intro is acceptable by itself, so the loop gets the blame.
         ASSERT_TRUE(fixtures::makeOgg(d / "intro.ogg", 0));
         ASSERT_TRUE(fixtures::makeOgg(d / "loop.ogg", 0));
     },
     "loop.ogg", "no sound frames"},
    {"channel counts that cannot be joined",
     [](const fs::path& d) {
         // Mono is spread and stereo is mixed down to mono, but three channels against two are not
         // converted.
         ASSERT_TRUE(fixtures::makeOgg(d / "intro.ogg", 2000, 3));
         ASSERT_TRUE(fixtures::makeOgg(d / "loop.ogg", 2000, 2));
     },
     "intro.ogg", "must match"},
    {"too large for the decoder",
     [](const fs::path& d) {
         validPair(d);
         // The low 32 bits of this size are 100, so a size cut to 32 bits would look like a small
         // file. The cast is needed because 1 << 32 does not fit an int.
         fs::resize_file(d / "loop.ogg", (uintmax_t(1) << 32) + 100);  // sparse: no disk space used
     },
     "loop.ogg", "too large"},
};

class LoadMusicRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(LoadMusicRefuses, WithOneLineNamingTheFile)
{
    const BadCase& c = GetParam();
    std::string dirName = c.name;
    std::replace(dirName.begin(), dirName.end(), ' ', '_');
    // The prefix keeps rows away from the other tests' directories: "empty intro" would otherwise
    // share "empty_intro" with the test that accepts such a file.
    const fs::path dir = fixtures::freshDir("bad_" + dirName);
    c.make(dir);
    // An ASSERT that failed while the files were made returned only from its own function. Going
    // on would test LoadMusic on the wrong input.
    if (testing::Test::HasFatalFailure())
        return;

    MusicBuffer music = sentinel();
    std::string error;
    const bool ok = LoadMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), music, error);
    // The files can go before the checks, which use `dir` only to build the expected path text.
    fs::remove_all(dir);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find((dir / c.namedFile).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // This rules out a trailing line break too, so the caller has to add its own.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    const MusicBuffer untouched = sentinel();
    EXPECT_EQ(music.samples, untouched.samples);
    EXPECT_EQ(music.channelCount, untouched.channelCount);
    EXPECT_EQ(music.introFrames, untouched.introFrames);
    EXPECT_EQ(music.totalFrames, untouched.totalFrames);
}

INSTANTIATE_TEST_SUITE_P(BadInputs, LoadMusicRefuses, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "not an Ogg file" becomes "not_an_Ogg_file". The cast below matters
                             // because isalnum is undefined for negative values, which a plain
                             // char may have.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
