// Face resolution of the outline font against small fontconfig set-ups: the
// system's rules, but only the font files a case provides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/outline_font.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// Writes a configuration that includes the system's substitution rules and
// offers only `fonts` (links to system font files).
std::string makeConfig(const std::string& name, const std::vector<std::string>& fonts)
{
    fs::path root = fs::path(VX_TEST_DATA_DIR) / "outline_font" / name;
    fs::remove_all(root);
    fs::create_directories(root / "fonts");
    fs::create_directories(root / "cache");
    for (const std::string& f : fonts)
        fs::create_symlink(f, root / "fonts" / fs::path(f).filename());
    fs::path conf = root / "fonts.conf";
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << (root / "fonts").string() << "</dir>\n"
        << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n"
        << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
        << "</fontconfig>\n";
    return conf.string();
}

TEST(OutlineFontFace, ResolvesOnlySansSerifSubstitutes)
{
#ifdef _WIN32
    GTEST_SKIP() << "fontconfig files choose the fonts on Linux only";
#endif
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    struct Case {
        const char* name;
        std::vector<std::string> fonts;
        const char* family;       // expected face, or null for a failure
        const char* errorPart;    // part of the failure message
    };
    const Case cases[] = {
        {"metric_alias", {liberation + "LiberationSans-Regular.ttf",
                          liberation + "LiberationSerif-Regular.ttf"}, "Liberation Sans", nullptr},
        {"generic_sans", {dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSerif.ttf"}, "DejaVu Sans",
         nullptr},
        {"serif_only", {liberation + "LiberationSerif-Regular.ttf"}, nullptr,
         "\"Liberation Serif\", which is not a sans-serif substitute"},
        {"no_fonts", {}, nullptr, "no outline font found for \"Arial\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const std::string& f : k.fonts)
            ASSERT_TRUE(fs::exists(f)) << f;
        FontFace face;
        std::string error;
        bool ok = resolveFontFace("Arial", makeConfig(k.name, k.fonts), &face, &error);
        if (k.family) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(face.family, k.family);
            EXPECT_TRUE(fs::exists(face.file)) << face.file;
        } else {
            EXPECT_FALSE(ok) << face.family;
            EXPECT_EQ(error.rfind("FONT: ", 0), 0u) << error;
            EXPECT_NE(error.find(k.errorPart), std::string::npos) << error;
        }
    }
}

TEST(OutlineFontFace, UnreadableConfigurationIsReported)
{
    FontFace face;
    std::string error;
    EXPECT_FALSE(resolveFontFace("Arial", "/nonexistent/fonts.conf", &face, &error));
#ifdef _WIN32
    EXPECT_EQ(error, "FONT: a fontconfig file cannot choose fonts on Windows");
#else
    EXPECT_NE(error.find("FONT: cannot read fontconfig file /nonexistent/fonts.conf"),
              std::string::npos)
        << error;
#endif
}

// The system's own lookup: "Arial" gives a face with Arial's metrics, read
// from a file on Linux and from the bytes GDI hands over on Windows.
TEST(OutlineFontFace, ArialResolvesToAMetricCompatibleFaceThatLoads)
{
    FontFace face;
    std::string error;
    ASSERT_TRUE(resolveFontFace("Arial", "", &face, &error)) << error;
    EXPECT_TRUE(isMetricCompatibleWithArial(face.family)) << face.family;
    EXPECT_FALSE(face.file.empty());
    if (face.data)
        EXPECT_GT(face.data->size(), 10000u);
    else
        EXPECT_TRUE(fs::exists(face.file)) << face.file;
    OutlineGlyphs glyphs;
    ASSERT_TRUE(loadOutlineGlyphs(face, kFontFlatness, &glyphs, &error)) << error;
    EXPECT_TRUE(glyphs.glyphs['A'].hasGlyph);
    EXPECT_FALSE(glyphs.glyphs['A'].triangles.empty());
    // Arial's "A" advances 1366 of its 2048 units an em; its cell is 1854 + 434 units.
    EXPECT_NEAR(glyphs.glyphs['A'].metrics.gmfCellIncX, 1366.0f / 2288.0f, 0.0005f);
}

}  // namespace

namespace {

// Which faces keep the show's text widths, and so whether the start-up
// names the face without --verbose.
TEST(OutlineFontFace, KnowsTheFacesDrawnToArialsMetrics)
{
    const struct {
        const char* family;
        bool compatible;
    } cases[] = {
        {"Arial", true},        {"Liberation Sans", true}, {"Arimo", true},
        {"Albany AMT", true},   {"DejaVu Sans", false},    {"Liberation Serif", false},
        {"liberation sans", false},  // fontconfig reports the family as it is spelt
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isMetricCompatibleWithArial(c.family), c.compatible) << c.family;
}

}  // namespace
