// Outline font: the show's text face as 256 display lists of filled glyph
// polygons plus per-character metrics, all in glyph units: the face's cell
// height (ascent + descent), so the em square is about 0.9 units.
//
// Three layers, usable apart:
//  - resolveFontFace: asks the system for a face by family name. On Linux
//    fontconfig ("Arial" resolves to a metric-compatible sans-serif such as
//    Liberation Sans; a fallback that is not one of the configured
//    substitutes is refused); on Windows GDI, which hands over the bytes of
//    the font it picks for the name.
//  - loadOutlineGlyphs: FreeType outlines of characters 0..254 (byte c is code
//    point c), curves flattened to a chordal tolerance, filled with the GLU
//    tessellator under each glyph's own fill rule. Needs no OpenGL context.
//  - loadShowGlyphs: the show's glyphs, from the system's "Arial" through
//    the two layers above, or, in a release, the ones the program carries
//    (tessellated from that face at build time, so the same triangles).
//  - OutlineFont: compiles those glyphs into display lists; list
//    fontListBase + c draws glyph c, then moves right by its cell increment.
//    Needs a current OpenGL context (fixed-function pipeline).
// CreateOutlineFont / DrawOutlineText manage and use the process-wide font.
// Not offered: kerning, hinting, Unicode beyond Latin-1, bitmap glyphs.
// Main thread only (the thread that owns the OpenGL context).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Per-character metrics in glyph units, y up; the glyph origin is
// the upper-left corner of the black box relative to the pen position.
struct GlyphOrigin {
    float x = 0.0f;
    float y = 0.0f;
};
struct GlyphMetricsFloat {
    float gmfBlackBoxX = 0.0f;
    float gmfBlackBoxY = 0.0f;
    GlyphOrigin gmfptGlyphOrigin;
    float gmfCellIncX = 0.0f;
    float gmfCellIncY = 0.0f;
};

inline constexpr int kFontListCount = 256;
// Characters 0..254 get glyphs; list 255 stays empty with zero metrics.
inline constexpr int kFontGlyphCount = 255;
// Chordal tolerance of the flattened curves, in glyph units (about 0.1 pixel at
// the show's text size).
inline constexpr float kFontFlatness = 1.0f / 1024.0f;

struct FontFace {
    std::string family;  // family name of the face found
    std::string style;
    std::string file;  // the font file, or what the system called it when it gave bytes
    int index = 0;     // face index inside the file (collections)
    // The face's bytes, when the system hands them over instead of a path.
    std::shared_ptr<const std::vector<unsigned char>> data;
};

// Resolves `family` with the system's font lookup. `configFile` empty means
// the system configuration; otherwise that fontconfig file alone is used
// (tests; Linux only). Fails when no
// scalable face is found or when the match is not one of the families the
// configuration substitutes for `family`.
bool resolveFontFace(const std::string& family, const std::string& configFile, FontFace* face,
                     std::string* error);

// Fills closed contours (implicitly closed point lists) with triangles,
// three (x, y) pairs each, under the even-odd rule or else the nonzero rule;
// coordinates are multiplied by `scale`. False when the tessellator fails.
struct ContourPoint {
    double x;
    double y;
};
using Contours = std::vector<std::vector<ContourPoint>>;
bool tessellateContours(const Contours& contours, double scale, bool evenOdd,
                        std::vector<float>* triangles);

struct GlyphShape {
    bool hasGlyph = false;  // the face maps the character to a glyph of its own
    // Filled triangles, three (x, y) pairs each, in glyph units.
    std::vector<float> triangles;
    GlyphMetricsFloat metrics;
};

struct OutlineGlyphs {
    std::array<GlyphShape, kFontListCount> glyphs;
    float unitsPerEm = 0.0f;
    float fontUnitsPerGlyphUnit = 0.0f;  // the face's cell height in font units
};

// Loads the outlines of characters 0..254 of a face. A character without a
// glyph in the face gets no triangles and the advance of the face's default
// glyph, so text keeps its spacing.
bool loadOutlineGlyphs(const FontFace& face, float flatness, OutlineGlyphs* out,
                       std::string* error);

// The show's glyphs ("Arial" at kFontFlatness) and the face they come from.
// One-line error ("FONT: ...") on failure.
bool loadShowGlyphs(FontFace* face, OutlineGlyphs* glyphs, std::string* error);
// The glyphs the program carries (outline_glyphs_builtin.cpp, written at build
// time by tools/glyph_mesh_gen from the system's "Arial"): the same triangles
// and metrics loadOutlineGlyphs gave there; `face` names that face.
void builtinShowGlyphs(FontFace* face, OutlineGlyphs* glyphs);

class OutlineFont {
public:
    // Takes the show's glyphs (loadShowGlyphs) and compiles the lists with
    // the current OpenGL context. Null with `error` set on failure.
    static std::unique_ptr<OutlineFont> create(std::string* error);
    // Compiles already loaded glyphs (current context required).
    static std::unique_ptr<OutlineFont> compile(const OutlineGlyphs& glyphs, const FontFace& face,
                                                std::string* error);
    // Deletes the lists; the context that compiled them must be current.
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    // Draws s at the current matrix: lines split at byte 10, each drawn with
    // one glCallLists from the same x (centred on it when `centre`), each
    // following line 1.3 x the black-box height of "M" lower. Restores the
    // matrix and the list base. A null s draws nothing.
    void draw(const char* s, bool centre) const;

    const FontFace& face() const { return face_; }

    uint32_t fontListBase = 0;
    std::array<GlyphMetricsFloat, kFontListCount> glyphMetrics{};

private:
    OutlineFont() = default;
    FontFace face_;
};

// True for the faces drawn to Arial's metrics (Arial itself, Liberation
// Sans, Arimo, Albany): text set in them has the show's widths.
bool isMetricCompatibleWithArial(const std::string& family);

// Builds the process-wide font (replacing an earlier one) with the current
// context. On failure returns false with a one-line message ("FONT: ...").
// Names the face found on stderr ("FONT: ...") when `verbose`, or when it is
// not metric-compatible with Arial (the text's widths then differ).
bool CreateOutlineFont(std::string* error, bool verbose = false);
// The process-wide font, or null before CreateOutlineFont succeeded.
OutlineFont* outlineFont();
// Releases the process-wide font; call while its context is still current.
void DestroyOutlineFont();
// Draws with the process-wide font; does nothing without one.
void DrawOutlineText(const char* s, bool centre);
// Draws one fullscreen triangle in the current colour the way glyphs are
// drawn, so that a driver compiling that pipeline at its first use does it
// during the start-up's warm-up rather than in the first frame.
void DrawOutlineWarmUp();
