// The show's glyphs as triangle meshes, generated at build time on the host
// by tools/glyph_mesh_gen.cpp from the same face, flatness and unit as the
// native outline font. Vertices are (x, y) pairs in glyph units. The browser
// build draws them; a release compiles them into its outline font.
#pragma once
#include <cstdint>

#include "platform/outline_font.h"

struct GlyphMesh {
    uint32_t firstVertex;  // into kGlyphVertices, counted in (x, y) pairs
    uint32_t vertexCount;  // three per triangle
    bool hasGlyph;         // the face had a glyph of its own for the character
    GlyphMetricsFloat metrics;
};

extern const float kGlyphVertices[];
extern const GlyphMesh kGlyphMeshes[kFontListCount];
extern const char kGlyphFace[];  // family and style of the face used
extern const char kGlyphFamily[];
extern const char kGlyphStyle[];
extern const char kGlyphFile[];  // the font file it was read from
extern const float kGlyphUnitsPerEm;
extern const float kGlyphFontUnitsPerGlyphUnit;
