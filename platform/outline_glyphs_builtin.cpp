// The glyphs a program carries: the meshes tools/glyph_mesh_gen wrote at
// build time (the browser build draws the same tables), unpacked into the
// shape the outline font compiles.
#include "platform/outline_font.h"
#include "platform/webgl/glyph_meshes.h"

void builtinShowGlyphs(FontFace* face, OutlineGlyphs* glyphs)
{
    *face = FontFace{};
    face->family = kGlyphFamily;
    face->style = kGlyphStyle;
    face->file = std::string("built in, from ") + kGlyphFile;
    glyphs->unitsPerEm = kGlyphUnitsPerEm;
    glyphs->fontUnitsPerGlyphUnit = kGlyphFontUnitsPerGlyphUnit;
    for (int c = 0; c < kFontListCount; ++c) {
        const GlyphMesh& mesh = kGlyphMeshes[c];
        GlyphShape& shape = glyphs->glyphs[static_cast<size_t>(c)];
        shape.hasGlyph = mesh.hasGlyph;
        shape.metrics = mesh.metrics;
        const float* first = kGlyphVertices + 2 * size_t{mesh.firstVertex};
        shape.triangles.assign(first, first + 2 * size_t{mesh.vertexCount});
    }
}
