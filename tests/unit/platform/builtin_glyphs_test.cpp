// The glyphs a release carries are the system's, as the build tessellated
// them: every character's triangles, metrics and glyph flag come back bit for
// bit (a release's text then lands on the same pixels), and the face they
// name is the one loadOutlineGlyphs reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/outline_font.h"

namespace {

TEST(BuiltinGlyphs, AreTheSystemFacesGlyphsBitForBit)
{
    std::string error;
    FontFace systemFace;
    auto system = std::make_unique<OutlineGlyphs>();
    ASSERT_TRUE(resolveFontFace("Arial", "", &systemFace, &error)) << error;
    ASSERT_TRUE(loadOutlineGlyphs(systemFace, kFontFlatness, system.get(), &error)) << error;

    FontFace builtinFace;
    auto builtin = std::make_unique<OutlineGlyphs>();
    builtinShowGlyphs(&builtinFace, builtin.get());

    EXPECT_EQ(systemFace.family, builtinFace.family);
    EXPECT_EQ(systemFace.style, builtinFace.style);
    EXPECT_NE(std::string::npos, builtinFace.file.find(systemFace.file)) << builtinFace.file;
    EXPECT_EQ(system->unitsPerEm, builtin->unitsPerEm);
    EXPECT_EQ(system->fontUnitsPerGlyphUnit, builtin->fontUnitsPerGlyphUnit);
    size_t vertices = 0;
    for (int c = 0; c < kFontListCount; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        const GlyphShape& want = system->glyphs[static_cast<size_t>(c)];
        const GlyphShape& got = builtin->glyphs[static_cast<size_t>(c)];
        EXPECT_EQ(want.hasGlyph, got.hasGlyph);
        // Exact: a float written with too few digits moves an edge.
        ASSERT_EQ(want.triangles, got.triangles);
        vertices += got.triangles.size();
        const GlyphMetricsFloat &a = want.metrics, &b = got.metrics;
        EXPECT_EQ(a.gmfBlackBoxX, b.gmfBlackBoxX);
        EXPECT_EQ(a.gmfBlackBoxY, b.gmfBlackBoxY);
        EXPECT_EQ(a.gmfptGlyphOrigin.x, b.gmfptGlyphOrigin.x);
        EXPECT_EQ(a.gmfptGlyphOrigin.y, b.gmfptGlyphOrigin.y);
        EXPECT_EQ(a.gmfCellIncX, b.gmfCellIncX);
        EXPECT_EQ(a.gmfCellIncY, b.gmfCellIncY);
    }
    EXPECT_GT(vertices, 10000u);  // the tables are the whole face, not a few glyphs
}

}  // namespace
