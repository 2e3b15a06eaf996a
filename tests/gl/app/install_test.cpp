// The installed tree and the Debian package, made from this build into
// temporary folders under the test data directory (never the machine's own):
// `cmake --install --prefix`, and `cpack` then `dpkg-deb -x`. The unpacked
// player is run from another working directory and must find the music
// installed with it; the package passes Debian's checker, lintian.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "audio/music_loader.h"
#include "unit/app/man_page_options.h"
#include "unit/app/run_process.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = VX_BINARY_DIR;

fs::path freshDir(const std::string& name)
{
    const fs::path dir = fs::absolute(fs::path(VX_TEST_DATA_DIR) / "install" / name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> filesUnder(const fs::path& root)
{
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory())
            files.insert(fs::relative(e.path(), root).string());
    return files;
}

// The page as `man` reads it; empty when it is no gzip stream.
std::string gunzipped(const fs::path& path)
{
    ProcessResult r = runProcess({"gzip", "-dc", path.string()}, {}, 30);
    return r.status == 0 ? r.out : std::string();
}

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
           | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Runs `args` with `dir` as its working directory.
ProcessResult runIn(const fs::path& dir, std::vector<std::string> args, std::vector<std::string> env, double seconds)
{
    std::vector<std::string> all = {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir.string()};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all, std::move(env), seconds);
}

// The files a prefix holds, as the README and the man page promise.
const std::set<std::string> kInstalledFiles = {
    "bin/vantorix",
    "share/vantorix/music/intro.ogg",
    "share/vantorix/music/loop.ogg",
    "share/vantorix/examples/invitation.vxshow",
    "share/man/man1/vantorix.1.gz",
    "share/applications/vantorix.desktop",
    "share/icons/hicolor/256x256/apps/vantorix.png",
    "share/doc/vantorix/copyright",
    "share/doc/vantorix/changelog.gz",
};

TEST(Install, PutsThePlayerItsMusicManPageDesktopEntryAndIconUnderThePrefix)
{
    const fs::path prefix = freshDir("prefix");
    ProcessResult r = runProcess({"cmake", "--install", kBuild.string(), "--prefix", prefix.string()}, {}, 120);
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(kInstalledFiles, filesUnder(prefix));

    EXPECT_NE(fs::status(prefix / "bin/vantorix").permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char* name : {"intro.ogg", "loop.ogg"})
        EXPECT_EQ(slurp(kBuild / "music" / name), slurp(prefix / "share/vantorix/music" / name)) << name;
    EXPECT_EQ(slurp(kBuild / "dist/vantorix.1"), gunzipped(prefix / "share/man/man1/vantorix.1.gz"));
    EXPECT_EQ(slurp(fs::path(VX_SOURCE_DIR) / "project/invitation.vxshow"),
              slurp(prefix / "share/vantorix/examples/invitation.vxshow"));
    EXPECT_EQ(slurp(kBuild / "dist/vantorix.png"), slurp(prefix / "share/icons/hicolor/256x256/apps/vantorix.png"));
    EXPECT_EQ(slurp(fs::path(VX_SOURCE_DIR) / "dist/copyright"), slurp(prefix / "share/doc/vantorix/copyright"));
    EXPECT_EQ(slurp(fs::path(VX_SOURCE_DIR) / "dist/changelog"), gunzipped(prefix / "share/doc/vantorix/changelog.gz"));

    // The icon: a PNG of 256 x 256 (the IHDR chunk follows the signature).
    const std::string icon = slurp(prefix / "share/icons/hicolor/256x256/apps/vantorix.png");
    ASSERT_GT(icon.size(), 24u);
    EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(icon.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian32(icon, 16), 256u);
    EXPECT_EQ(bigEndian32(icon, 20), 256u);

    // The desktop entry starts the player by name with the icon's name, and
    // passes the freedesktop.org checker.
    const fs::path desktop = prefix / "share/applications/vantorix.desktop";
    const std::string entry = slurp(desktop);
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=vantorix\n", "\nIcon=vantorix\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    ProcessResult valid = runProcess({"desktop-file-validate", desktop.string()}, {}, 30);
    EXPECT_EQ(0, valid.status) << "desktop-file-validate (scripts/deps.sh test installs it): " << valid.out
                               << valid.err;
    EXPECT_EQ("", valid.out + valid.err);
}

std::vector<int16_t> wavSamples(const std::string& wav)
{
    // The capture writes the plain 44-byte header: RIFF, fmt, then data.
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(36, 4, "data") != 0)
        return {};
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(wav[44 + 2 * i])) | uint16_t(uint8_t(wav[45 + 2 * i])) << 8);
    return samples;
}

TEST(Install, DebianPackageUnpackedAnywhereFindsItsMusicAndDocumentsItsOptions)
{
    const fs::path work = freshDir("deb");
    ProcessResult packed = runProcess({"cpack", "-G", "DEB", "--config", (kBuild / "CPackConfig.cmake").string(), "-B",
                                       (work / "package").string()},
                                      {}, 500);
    ASSERT_EQ(0, packed.status) << packed.out << packed.err;

    ProcessResult version = runProcess({(kBuild / "vantorix").string(), "--version"});
    ASSERT_EQ(0u, version.out.rfind("vantorix ", 0)) << version.out;
    const std::string projectVersion = version.out.substr(9, version.out.find('\n') - 9);
    std::vector<fs::path> debs;
    for (const fs::directory_entry& e : fs::directory_iterator(work / "package"))
        if (e.path().extension() == ".deb")
            debs.push_back(e.path());
    ASSERT_EQ(1u, debs.size());
    const fs::path deb = debs[0];
    EXPECT_EQ(0u, deb.filename().string().rfind("vantorix_" + projectVersion + "_", 0)) << deb;

    // Name and version from the project; dependencies found from the
    // libraries the player links.
    ProcessResult fields = runProcess({"dpkg-deb", "-f", deb.string(), "Package", "Version", "Depends"}, {}, 30);
    ASSERT_EQ(0, fields.status) << fields.err;
    EXPECT_NE(fields.out.find("Package: vantorix\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: " + projectVersion + "\n"), std::string::npos) << fields.out;
    for (const char* library : {"libsdl2-2.0-0", "libvorbisfile3", "libgtk-3-0", "libfreetype6", "fonts-liberation"})
        EXPECT_NE(fields.out.find(library), std::string::npos) << library << " in " << fields.out;

    // Debian's own checker has nothing to say of it but notes, and none of
    // them that the player lacks the hardening Debian builds with.
    ProcessResult lint = runProcess({"lintian", "--display-info", deb.string()}, {}, 300);
    EXPECT_EQ(0, lint.status) << "lintian (scripts/deps.sh test installs it): " << lint.out << lint.err;
    for (const std::string& line : splitLines(lint.out)) {
        EXPECT_EQ(0u, line.rfind("I: vantorix: ", 0)) << line;
        EXPECT_EQ(std::string::npos, line.find(" hardening-")) << line;
    }

    const fs::path root = work / "root";
    ProcessResult unpacked = runProcess({"dpkg-deb", "-x", deb.string(), root.string()}, {}, 60);
    ASSERT_EQ(0, unpacked.status) << unpacked.err;
    std::set<std::string> expected;
    for (const std::string& f : kInstalledFiles)
        expected.insert("usr/" + f);
    EXPECT_EQ(expected, filesUnder(root));
    const std::string player = (root / "usr/bin/vantorix").string();

    // Another working directory holding half a pair (passed over, and said
    // so), an empty data folder: the installed music is taken.
    const fs::path elsewhere = work / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(work / "data");
    fs::copy_file(kBuild / "music/loop.ogg", elsewhere / "loop.ogg");
    ProcessResult capture = runIn(elsewhere,
                                  {player, "--capture", "out", "--mode", "64x27", "--fps", "1", "--frames", "1",
                                   "--verbose"},
                                  {"XDG_DATA_HOME=" + (work / "data").string(), "HOME=" + (work / "home").string()}, 300);
    ASSERT_EQ(0, capture.status) << capture.err;
    EXPECT_NE(capture.err.find("AUDIO: the working directory (" + elsewhere.string()
                               + ") has loop.ogg but no intro.ogg; passed over\n"),
              std::string::npos)
        << capture.err;
    EXPECT_NE(capture.err.find("AUDIO: music from " + (root / "usr/share/vantorix/music").string()), std::string::npos)
        << capture.err;

    // One second at 1 frame per second: the first second of the placeholder
    // intro, as the build made it.
    MusicBuffer music;
    std::string error;
    ASSERT_TRUE(LoadMusic((kBuild / "music/intro.ogg").string(), (kBuild / "music/loop.ogg").string(), music, error))
        << error;
    ASSERT_GT(music.introFrames, 44100);
    const std::vector<int16_t> wav = wavSamples(slurp(elsewhere / "out/audio.wav"));
    const size_t samples = size_t(44100) * size_t(music.channelCount);
    ASSERT_EQ(wav.size(), samples);
    EXPECT_TRUE(std::equal(wav.begin(), wav.end(), music.samples.begin())) << "audio.wav is not the intro's first second";

    // The unpacked man page lists exactly the unpacked player's options.
    ProcessResult help = runProcess({player, "--help"});
    ASSERT_EQ(0, help.status);
    const fs::path page = work / "vantorix.1";
    std::ofstream(page, std::ios::binary) << gunzipped(root / "usr/share/man/man1/vantorix.1.gz");
    EXPECT_EQ(joined(helpOptions(help.out)), joined(manPageOptions(page.string())));
}

}  // namespace
