// A packed program (vantorix --pack) run as a user runs it: an edited show
// with music of its own, packed and played from an empty folder, draws the
// frames of --project byte for byte and captures its own music; a pair in
// the working directory does not replace that music; packing a packed
// program replaces its payload; a damaged payload stops the program with
// one line and status 2 before anything is drawn.
#include <cstdlib>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/show_payload.h"
#include "project/embedded_project.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "unit/app/run_process.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

namespace {

// --pack copies the player under test, never a release player that happens
// to be built beside it (tests/release/ checks that one).
const bool kPacksItself = setenv("VANTORIX_RELEASE_PLAYER", "none", 1) == 0;

namespace fs = std::filesystem;

const fs::path kVantorix = fs::path(VX_BINARY_DIR) / "vantorix";

std::vector<uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fs::permissions(path, fs::perms::owner_all);
}

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `args` with `dir` as its working directory.
ProcessResult runIn(const fs::path& dir, std::vector<std::string> args, std::vector<std::string> env = {})
{
    std::vector<std::string> all = {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir.string()};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all, std::move(env), 120);
}

// Two small frames at a moment when the text of page 1 rests on screen, and
// the music of their range.
const std::vector<std::string> kCapture = {"--capture", "out", "--mode", "128x54", "--scale", "0.25",
                                           "--start", "44", "--frames", "2"};

using Args = std::vector<std::string>;

Args operator+(Args a, const Args& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The capture's files, by name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> captured(const fs::path& dir)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* name : {"frame-000000.png", "frame-000001.png", "audio.wav"})
        files.emplace_back(name, bytesOf(dir / "out" / name));
    return files;
}

class PackedShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::absolute(fixtures::freshTestDir("packed_show"));
        // The invitation's file, edited as a maker would: a title, another
        // word in the first row, and the rows' colour (GroupNode 17) green.
        std::string error;
        ASSERT_TRUE(exportShowFile(embeddedProjectBlob(), (root_ / "invitation.vxshow").string(), &error)) << error;
        std::string text = textOf(root_ / "invitation.vxshow");
        replace(text, "\"version\": 1,", "\"version\": 1,\n  \"title\": \"Packed Test\",");
        replace(text, "DEAR", "OH HI");
        replace(text, R"({"type": "float", "value": 0.62390983},
       {"type": "float", "value": 0.6195902},
       {"type": "float", "value": 0.50170195})",
                R"({"type": "float", "value": 0},
       {"type": "float", "value": 1},
       {"type": "float", "value": 0})");
        std::ofstream(root_ / "edited.vxshow", std::ios::binary) << text;
        // Music of its own: short, and unlike the placeholder pair.
        fs::create_directories(root_ / "music");
        ASSERT_TRUE(fixtures::makeOgg(root_ / "music" / "intro.ogg", 22050, 2, 44100, "sine 660"));
        ASSERT_TRUE(fixtures::makeOgg(root_ / "music" / "loop.ogg", 44100, 2, 44100, "square 110"));

        const ProcessResult packed = runIn(root_, Args{kVantorix.string(), "--pack", "myshow", "--project",
                                                   "edited.vxshow", "--music", "music"});
        ASSERT_EQ(0, packed.status) << packed.err;
        ASSERT_EQ(0u, packed.out.rfind("PACK: wrote myshow (\"Packed Test\"): ", 0)) << packed.out;
        program_ = root_ / "myshow";
    }

    static void replace(std::string& text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    }

    fs::path folder(const std::string& name)
    {
        const fs::path dir = root_ / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

    fs::path root_, program_;
};

TEST_F(PackedShow, PlaysItsOwnShowAndMusicFromAnEmptyFolder)
{
    // The packed program alone in an empty folder.
    const fs::path alone = folder("alone");
    fs::copy_file(program_, alone / "myshow");
    const fs::path empty = folder("empty");
    ProcessResult r = runIn(empty, Args{(alone / "myshow").string()} + kCapture + Args{"--verbose"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos,
              r.err.find("AUDIO: music from " + (alone / "myshow").string() + " (packed into the program)"))
        << r.err;

    // The same show through --project, its music in the working directory.
    const fs::path reference = folder("reference");
    fs::copy(root_ / "music", reference);
    r = runIn(reference, Args{kVantorix.string(), "--project", (root_ / "edited.vxshow").string()} + kCapture);
    ASSERT_EQ(0, r.status) << r.err;
    const auto packedFiles = captured(empty);
    const auto referenceFiles = captured(reference);
    for (size_t i = 0; i < packedFiles.size(); ++i) {
        SCOPED_TRACE(packedFiles[i].first);
        ASSERT_GT(packedFiles[i].second.size(), 100u);
        EXPECT_TRUE(packedFiles[i].second == referenceFiles[i].second) << "not byte for byte the --project capture";
    }

    // The invitation with its placeholder music draws and sounds otherwise,
    // so the packed program played neither.
    const fs::path invitation = folder("invitation");
    r = runIn(invitation, Args{kVantorix.string()} + kCapture);
    ASSERT_EQ(0, r.status) << r.err;
    const auto invitationFiles = captured(invitation);
    EXPECT_FALSE(invitationFiles[0].second == packedFiles[0].second) << "the edits do not show";
    EXPECT_FALSE(invitationFiles[2].second == packedFiles[2].second) << "the packed music is the placeholder's";

    // A pair in the working directory does not replace the packed music,
    // and --verbose says so.
    const fs::path withPair = folder("with-pair");
    fs::copy(fs::path(VX_BINARY_DIR) / "music", withPair);
    r = runIn(withPair, Args{program_.string()} + kCapture + Args{"--verbose"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(captured(withPair)[2].second == packedFiles[2].second);
    EXPECT_NE(std::string::npos, r.err.find("AUDIO: intro.ogg and loop.ogg in the working directory (" +
                                            withPair.string() + ") not used"))
        << r.err;
}

TEST_F(PackedShow, APackAddsTheShowTheMusicAndTheTrailerAndIsReplacedByTheNext)
{
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(readShowFile((root_ / "edited.vxshow").string(), blob, &error)) << error;
    const uint64_t music = fs::file_size(root_ / "music" / "intro.ogg") + fs::file_size(root_ / "music" / "loop.ogg");
    const uint64_t player = fs::file_size(kVantorix);
    EXPECT_EQ(player + blob.size() + music + kPayloadTrailerSize, fs::file_size(program_));
    // The payload follows the player's bytes, which are the player's but for the marker.
    const std::vector<uint8_t> plain = bytesOf(kVantorix), packed = bytesOf(program_);
    size_t differ = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        differ += plain[i] != packed[i];
    EXPECT_GE(differ, 1u);
    EXPECT_LE(differ, 8u) << "more than the marker's size field changed";
    const std::vector<uint8_t> payload(packed.begin() + std::ptrdiff_t(plain.size()), packed.end());
    ShowPayload parts;
    ASSERT_TRUE(decodeShowPayload(payload, parts, &error)) << error;
    EXPECT_EQ(blob, parts.blob);
    EXPECT_EQ(bytesOf(root_ / "music" / "intro.ogg"), parts.intro);
    EXPECT_EQ(bytesOf(root_ / "music" / "loop.ogg"), parts.loop);

    // Packed again, with the invitation and the placeholder music: one
    // payload, the same bytes as the plain player writes.
    const fs::path placeholder = fs::path(VX_BINARY_DIR) / "music";
    const std::vector<std::string> again = {"--project", (root_ / "invitation.vxshow").string(), "--music",
                                            placeholder.string()};
    ProcessResult r = runIn(root_, Args{program_.string(), "--pack", "again"} + again);
    ASSERT_EQ(0, r.status) << r.err;
    // A link planted where the program is first written is not written through.
    std::ofstream(root_ / "victim") << "kept";
    fs::create_symlink(root_ / "victim", root_ / "fresh.partial");
    r = runIn(root_, Args{kVantorix.string(), "--pack", "fresh"} + again);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("kept", textOf(root_ / "victim"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "fresh.partial")));
    EXPECT_EQ(fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec,
              fs::status(root_ / "fresh").permissions());
    EXPECT_EQ(player + embeddedProjectBlob().size() + fs::file_size(placeholder / "intro.ogg") +
                  fs::file_size(placeholder / "loop.ogg") + kPayloadTrailerSize,
              fs::file_size(root_ / "again"));
    EXPECT_TRUE(bytesOf(root_ / "again") == bytesOf(root_ / "fresh"));
    // Without a title the program's name stands first.
    r = runIn(root_, Args{(root_ / "again").string(), "--version"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.rfind("again\npacked with vantorix ", 0)) << r.out;

    // An existing file stays unless --overwrite, and the program never packs over itself.
    r = runIn(root_, Args{kVantorix.string(), "--pack", "again"} + again);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("PACK: again exists: not replaced (--overwrite replaces it)\n", r.err);
    r = runIn(root_, Args{program_.string(), "--pack", program_.string(), "--overwrite"} + again);
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("is this program itself")) << r.err;
    EXPECT_TRUE(bytesOf(program_) == packed);
}

TEST_F(PackedShow, EveryOptionButWatchWorksOnIt)
{
    const fs::path dir = folder("options");
    ProcessResult r = runIn(dir, Args{program_.string(), "--version"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.rfind("Packed Test\npacked with vantorix ", 0)) << r.out;
    r = runIn(dir, Args{program_.string(), "--help"});
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("Plays Packed Test, packed into this program with its music.")) << r.out;
    // The edited colour, GroupNode 17's.
    r = runIn(dir, Args{program_.string(), "--inspect", "44"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("\n17 GroupNode 0 1 0 ")) << r.out.substr(0, 600);

    // Its show written out as text, title and edits included.
    r = runIn(dir, Args{program_.string(), "--export-project", "back.vxshow"});
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<uint8_t> original, exported;
    std::string error;
    ASSERT_TRUE(readShowFile((root_ / "edited.vxshow").string(), original, &error)) << error;
    ASSERT_TRUE(readShowFile((dir / "back.vxshow").string(), exported, &error)) << error;
    EXPECT_EQ(original, exported);
    EXPECT_NE(std::string::npos, textOf(dir / "back.vxshow").find("\"title\": \"Packed Test\""));

    // --watch has no file to follow. With --project it has one, and goes on
    // to look for a display (offscreen here: none).
    r = runIn(dir, Args{program_.string(), "--watch", "--shader-dir", "shaders", "--mode", "64x36", "--windowed"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("PACK: --watch: " + program_.string() +
                  " plays the show packed into it, there is no show file to watch\n",
              r.err);
    r = runIn(dir, Args{program_.string(), "--watch", "--project", (root_ / "edited.vxshow").string(), "--mode", "64x36",
                    "--windowed"},
              {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(0u, r.err.rfind("VIDEO: no display", 0)) << r.err;
}

TEST_F(PackedShow, ADamagedPayloadStopsItWithOneLine)
{
    const std::vector<uint8_t> good = bytesOf(program_);
    const size_t player = static_cast<size_t>(fs::file_size(kVantorix));
    const size_t trailer = good.size() - kPayloadTrailerSize;
    const auto setU64 = [](std::vector<uint8_t>& b, size_t at, uint64_t v) {
        for (size_t i = 0; i < 8; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // A payload whose checksum holds but whose show does not load.
    ShowPayload badShow;
    badShow.blob = {1, 2, 3};
    badShow.intro = bytesOf(root_ / "music" / "intro.ogg");
    badShow.loop = bytesOf(root_ / "music" / "loop.ogg");
    std::vector<uint8_t> unloadable(good.begin(), good.begin() + std::ptrdiff_t(player));
    const std::vector<uint8_t> payload = encodeShowPayload(badShow);
    unloadable.insert(unloadable.end(), payload.begin(), payload.end());

    using Change = std::function<void(std::vector<uint8_t>&)>;
    const struct {
        const char* name;
        Change change;
        const char* message;
    } cases[] = {
        {"trailer-cut", [](auto& b) { b.resize(b.size() - 10); }, "cut short or damaged"},
        {"music-cut", [](auto& b) { b.resize(b.size() - 3000); }, "cut short or damaged"},
        {"payload-gone", [&](auto& b) { b.resize(player); }, "cut short: 0 bytes follow the program"},
        {"program-cut", [&](auto& b) { b.resize(player - 100); }, "the file ends 100 bytes before"},
        {"sizes-past-the-end", [&](auto& b) { setU64(b, trailer, 1000000); }, "cut short: its trailer names"},
        {"flipped-in-the-show", [&](auto& b) { b[player + 40] ^= 0x04; }, "checksum fails"},
        {"flipped-in-the-music", [&](auto& b) { b[trailer - 100] ^= 0x01; }, "checksum fails"},
        {"show-does-not-load", [&](auto& b) { b = unloadable; }, "the packed show does not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder(std::string("damaged-") + c.name);
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        writeBytes(dir / c.name, bytes);
        for (const char* option : {"--capture", "--version"}) {
            SCOPED_TRACE(option);
            const std::vector<std::string> args = option == std::string("--version") ? std::vector<std::string>{option}
                                                                                      : kCapture;
            const ProcessResult r = runIn(dir, Args{(dir / c.name).string()} + args);
            EXPECT_EQ(2, r.status);
            EXPECT_EQ("", r.out);
            const std::vector<std::string> lines = splitLines(r.err);
            ASSERT_EQ(1u, lines.size()) << r.err;
            EXPECT_EQ(0u, lines[0].rfind("PACK: " + (dir / c.name).string() + ": ", 0)) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find(c.message)) << lines[0];
            EXPECT_FALSE(fs::exists(dir / "out")) << "something was drawn";
        }
    }
}

}  // namespace
