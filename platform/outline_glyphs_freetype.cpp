// The show's glyphs from the system's font: FreeType reads the outlines, the
// GLU tessellator fills them. The build's tools use it to write the glyphs
// a release carries built in (outline_glyphs_builtin.cpp).
#include "platform/outline_font.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include FT_BBOX_H

// Windows' gl.h names the calling convention APIENTRY only.
#ifndef GLAPIENTRY
#define GLAPIENTRY APIENTRY
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <new>

namespace {

// ---- curve flattening ------------------------------------------------------

using Point = ContourPoint;

// Collects one glyph's outline as point lists in font units. The FreeType callbacks below drive
// it: moveTo opens a contour, and the other three extend the last one from the pen, so a move has
// to come before them.
struct Flattener {
    Contours contours;
    Point pen{0.0, 0.0};
    double tolerance = 1.0;  // font units

    // Skips a point equal to the previous one, so zero-length edges never reach the tessellator.
    // The pen moves either way. Needs an open contour, since back() of an empty list is undefined.
    void add(Point p)
    {
        std::vector<Point>& c = contours.back();
        if (c.empty() || c.back().x != p.x || c.back().y != p.y)
            c.push_back(p);
        pen = p;
    }

    // Uniform subdivision; the chord of a parameter step h deviates from the
    // curve by at most h^2/8 times the largest second derivative.
    int segments(double secondDerivative) const
    {
        // Solves h^2/8 * secondDerivative <= tolerance for h = 1/n. With a second derivative of
        // 800 and a tolerance of 2, sqrt(800/16) is 7.07, so n is 8 and the deviation at most
        // 800/(8*64) = 1.56.
        double n = std::ceil(std::sqrt(secondDerivative / (8.0 * tolerance)));
        // A curve that is really a straight line gives 0, and the lower bound still emits its end
        // point. Past 256 segments the tolerance is no longer guaranteed.
        return std::clamp(static_cast<int>(n), 1, 256);
    }

    void conic(Point c, Point to)
    {
        // A copy, because add moves the pen while the loop still needs the curve's start.
        Point p0 = pen;
        // A quadratic's second derivative is constant, 2 * (p0 - 2c + to), so its length holds for
        // the whole curve.
        double dd = 2.0 * std::hypot(p0.x - 2.0 * c.x + to.x, p0.y - 2.0 * c.y + to.y);
        int n = segments(dd);
        // Starts at 1 because the start point is already in the contour. At i = n, t is exactly 1
        // and u is 0, so the last point is `to` itself without rounding.
        for (int i = 1; i <= n; ++i) {
            double t = static_cast<double>(i) / n, u = 1.0 - t;
            add({u * u * p0.x + 2.0 * u * t * c.x + t * t * to.x,
                 u * u * p0.y + 2.0 * u * t * c.y + t * t * to.y});
        }
    }

    void cubic(Point c1, Point c2, Point to)
    {
        Point p0 = pen;
        // A cubic's second derivative runs linearly from 6 * (p0 - 2c1 + c2) to 6 * (c1 - 2c2 +
        // to), so it is longest at one of the two ends and the larger one bounds the curve.
        double d1 = std::hypot(p0.x - 2.0 * c1.x + c2.x, p0.y - 2.0 * c1.y + c2.y);
        double d2 = std::hypot(c1.x - 2.0 * c2.x + to.x, c1.y - 2.0 * c2.y + to.y);
        int n = segments(6.0 * std::max(d1, d2));
        for (int i = 1; i <= n; ++i) {
            double t = static_cast<double>(i) / n, u = 1.0 - t;
            double a = u * u * u, b = 3.0 * u * u * t, cc = 3.0 * u * t * t, d = t * t * t;
            add({a * p0.x + b * c1.x + cc * c2.x + d * to.x,
                 a * p0.y + b * c1.y + cc * c2.y + d * to.y});
        }
    }
};

Point toPoint(const FT_Vector* v)
{
    return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

// Like the other outline callbacks, returns 0 to let FT_Outline_Decompose go on; any other value
// would stop it with that error.
int moveTo(const FT_Vector* to, void* user)
{
    auto* f = static_cast<Flattener*>(user);
    f->contours.emplace_back();
    f->add(toPoint(to));
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->add(toPoint(to));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->conic(toPoint(control), toPoint(to));
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->cubic(toPoint(c1), toPoint(c2), toPoint(to));
    return 0;
}

// ---- tessellation ----------------------------------------------------------

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

// Travels through GLU as the polygon's data pointer, so the callbacks need no globals. The
// triangle list belongs to the caller.
struct TessOutput {
    std::vector<float>* triangles;
    std::deque<std::array<GLdouble, 3>> combined;  // stable addresses
    GLenum error = 0;
};

// The primitive type can be ignored: with separate triangles only, the vertices simply run on,
// three to a triangle.
void GLAPIENTRY tessBegin(GLenum, void*) {}
void GLAPIENTRY tessEnd(void*) {}
// Having an edge-flag callback makes GLU emit separate triangles only.
void GLAPIENTRY tessEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY tessVertex(void* vertex, void* data)
{
    const auto* v = static_cast<const GLdouble*>(vertex);
    auto* out = static_cast<TessOutput*>(data);
    out->triangles->push_back(static_cast<float>(v[0]));
    out->triangles->push_back(static_cast<float>(v[1]));
}

// GLU calls this where edges cross or points merge and a new vertex is needed; without it such
// outlines end in an error. The new vertex must stay in place until the polygon ends, because
// tessVertex gets its pointer later.
void GLAPIENTRY tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** result, void* data)
{
    auto* out = static_cast<TessOutput*>(data);
    out->combined.push_back({coords[0], coords[1], coords[2]});
    *result = out->combined.back().data();
}

void GLAPIENTRY tessError(GLenum error, void* data)
{
    static_cast<TessOutput*>(data)->error = error;
}

// The callback pointer type as this system's glu.h declares it.
template <typename R, typename A, typename B, typename C>
C thirdParameter(R (*)(A, B, C));
using GluCallback = decltype(thirdParameter(&gluTessCallback));

// The callbacks differ in signature, but GLU takes them all as one pointer type. The cast switches
// off the compiler's check, so `fn` must have exactly the parameters GLU passes for `which`.
template <typename F>
void setCallback(GLUtesselator* tess, GLenum which, F fn)
{
    gluTessCallback(tess, which, reinterpret_cast<GluCallback>(fn));
}

// Appends to `triangles` without clearing it. The tessellator can be used again for the next
// outline.
bool tessellate(GLUtesselator* tess, const Contours& contours,
                double scale, bool evenOdd, std::vector<float>* triangles)
{
    std::vector<std::array<GLdouble, 3>> vertices;
    size_t total = 0;
    for (const auto& c : contours)
        total += c.size();
    // The total is an upper bound, as points are only left out below. Without the reservation a
    // growing vector would move and leave GLU with dangling pointers.
    vertices.reserve(total);  // GLU keeps pointers into it until the polygon ends

    TessOutput out{triangles, {}, 0};
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessBeginPolygon(tess, &out);
    for (const auto& c : contours) {
        size_t n = c.size();
        // The outline closes itself; a repeated first point adds nothing.
        if (n > 1 && c.front().x == c.back().x && c.front().y == c.back().y)
            --n;
        // Fewer than three points enclose no area. The list A, B, A drops to two points above and
        // is skipped here.
        if (n < 3)
            continue;
        gluTessBeginContour(tess);
        for (size_t i = 0; i < n; ++i) {
            vertices.push_back({c[i].x * scale, c[i].y * scale, 0.0});
            gluTessVertex(tess, vertices.back().data(), vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    // Three vertices of two floats make six per triangle, so any other remainder means an
    // incomplete one.
    return out.error == 0 && triangles->size() % 6 == 0;
}

std::unique_ptr<GLUtesselator, TessDeleter> newTessellator()
{
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess)
        return tess;
    setCallback(tess.get(), GLU_TESS_BEGIN_DATA, tessBegin);
    setCallback(tess.get(), GLU_TESS_END_DATA, tessEnd);
    setCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, tessEdgeFlag);
    setCallback(tess.get(), GLU_TESS_VERTEX_DATA, tessVertex);
    setCallback(tess.get(), GLU_TESS_COMBINE_DATA, tessCombine);
    setCallback(tess.get(), GLU_TESS_ERROR_DATA, tessError);
    // All points lie in the z = 0 plane; giving the normal saves GLU from deriving it from the
    // vertices and fixes the orientation.
    gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
    return tess;
}

struct FtLibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FtFaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

}  // namespace

bool tessellateContours(const Contours& contours, double scale, bool evenOdd,
                        std::vector<float>* triangles)
{
    auto tess = newTessellator();
    return tess && tessellate(tess.get(), contours, scale, evenOdd, triangles);
}

// One glyph unit is the face's cell height, ascent plus descent as its
// Windows metrics give them (about 1.12 em for Arial and its metric twins), the
// unit of the outline glyphs the show was laid out with: in it the rows'
// resting positions put each page's left edge where the first page's is.
// Faces without those metrics fall back to their own ascent and descent.
static double glyphUnit(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF. A face with 1854 and 434 here gets
    // a unit of 2288 font units; with 2048 units per em, the em is then 0.895 glyph units.
    if (os2 && os2->version != 0xFFFFu && os2->usWinAscent + os2->usWinDescent > 0)
        return os2->usWinAscent + os2->usWinDescent;
    // The descender is normally negative, so subtracting adds it: 1500 - (-500) = 2000.
    if (face->ascender - face->descender > 0)
        return face->ascender - face->descender;
    // Not zero, as loadOutlineGlyphs has already refused such faces; it divides by this result.
    return face->units_per_EM;
}

bool loadOutlineGlyphs(const FontFace& face, float flatness, OutlineGlyphs* out,
                       std::string* error)
{
    FT_Library rawLib = nullptr;
    if (FT_Init_FreeType(&rawLib) != 0) {
        *error = "FONT: FreeType could not be initialised";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> lib(rawLib);
    // FreeType reads a memory face in place, so the bytes must outlive it; `face` holds them for
    // the whole call.
    FT_Face rawFace = nullptr;
    const FT_Error opened = face.data ? FT_New_Memory_Face(lib.get(), face.data->data(),
                                                           static_cast<FT_Long>(face.data->size()), face.index, &rawFace)
                                      : FT_New_Face(lib.get(), face.file.c_str(), face.index, &rawFace);
    if (opened != 0) {
        *error = "FONT: cannot open " + face.file;
        return false;
    }
    // Declared after `lib` so that it is destroyed first: closing the library also frees its open
    // faces, and this one would then be released twice.
    std::unique_ptr<FT_FaceRec_, FtFaceDeleter> ft(rawFace);
    if (!FT_IS_SCALABLE(ft.get()) || ft->units_per_EM == 0) {
        *error = "FONT: " + face.file + " has no outlines";
        return false;
    }
    // Byte c is code point c (Latin-1); faces without a Unicode map keep their own.
    FT_Select_Charmap(ft.get(), FT_ENCODING_UNICODE);

    const double unit = glyphUnit(ft.get());
    const double scale = 1.0 / unit;
    out->unitsPerEm = static_cast<float>(ft->units_per_EM);
    out->fontUnitsPerGlyphUnit = static_cast<float>(unit);
    // Unscaled loading keeps coordinates and advances in unhinted font units, so no character size
    // has to be set.
    const FT_Int32 loadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP;

    float missingAdvance = 0.0f;
    // Glyph 0 is the face's default glyph. If it does not load, missing characters advance by
    // nothing.
    if (FT_Load_Glyph(ft.get(), 0, loadFlags) == 0)
        missingAdvance = static_cast<float>(ft->glyph->metrics.horiAdvance * scale);

    auto tess = newTessellator();
    if (!tess) {
        *error = "FONT: cannot create a GLU tessellator";
        return false;
    }

    // Zeroed shift and delta hand the callbacks the coordinates unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;

    for (int c = 0; c < kFontListCount; ++c) {
        GlyphShape& shape = out->glyphs[c];
        // Clears what an earlier load left, as tessellate appends; this also empties entry 255.
        shape = GlyphShape{};
        if (c >= kFontGlyphCount)
            continue;
        FT_UInt index = FT_Get_Char_Index(ft.get(), static_cast<FT_ULong>(c));
        if (index == 0) {
            shape.metrics.gmfCellIncX = missingAdvance;
            continue;
        }
        if (FT_Load_Glyph(ft.get(), index, loadFlags) != 0 ||
            ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            *error = "FONT: cannot load the outline of character " + std::to_string(c) + " from " +
                     face.file;
            return false;
        }
        FT_GlyphSlot slot = ft->glyph;
        shape.hasGlyph = true;
        shape.metrics.gmfCellIncX = static_cast<float>(slot->metrics.horiAdvance * scale);
        FT_Outline& outline = slot->outline;
        // A space, for example, keeps its advance and hasGlyph but has no box or triangles.
        if (outline.n_points == 0)
            continue;

        FT_BBox box{};
        // Measures the curves themselves; a box around the control points could be larger.
        FT_Outline_Get_BBox(&outline, &box);
        shape.metrics.gmfBlackBoxX = static_cast<float>((box.xMax - box.xMin) * scale);
        shape.metrics.gmfBlackBoxY = static_cast<float>((box.yMax - box.yMin) * scale);
        // Left edge and top edge: with a unit of 2288, xMin 143 and yMax 1430 give (0.0625,
        // 0.625).
        shape.metrics.gmfptGlyphOrigin = {static_cast<float>(box.xMin * scale),
                                          static_cast<float>(box.yMax * scale)};

        Flattener flat;
        // Flattening happens before scaling, so the tolerance is converted to font units:
        // 2288/1024 is about 2.23.
        flat.tolerance = flatness * unit;
        if (FT_Outline_Decompose(&outline, &funcs, &flat) != 0 ||
            !tessellate(tess.get(), flat.contours, scale,
                        (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0, &shape.triangles)) {
            *error = "FONT: cannot tessellate character " + std::to_string(c) + " of " + face.file;
            return false;
        }
    }
    return true;
}
