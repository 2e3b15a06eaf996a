/*
 * Compiles glyph outlines into OpenGL display lists and draws strings by using their bytes as list
 * numbers. OutlineFont::create obtains the glyphs through loadShowGlyphs and hands them to
 * compile, which builds the lists. CreateOutlineFont keeps one shared font in g_font for
 * DrawOutlineText, while other callers can own fonts of their own. The same OpenGL context has to
 * be current when a font is created, drawn and destroyed.
 */
#include "platform/outline_font.h"

#include <GL/gl.h>

#include <cstdio>
#include <new>

namespace {

std::unique_ptr<OutlineFont> g_font;

}  // namespace

bool loadShowGlyphs(FontFace* face, OutlineGlyphs* glyphs, std::string* error)
{
#if VX_BUILTIN_GLYPHS
    // A release draws the glyphs it carries: no font lookup, no FreeType.
    (void)error;
    builtinShowGlyphs(face, glyphs);
    return true;
#else
    return resolveFontFace("Arial", "", face, error) && loadOutlineGlyphs(*face, kFontFlatness, glyphs, error);
#endif
}

std::unique_ptr<OutlineFont> OutlineFont::create(std::string* error)
{
    FontFace face;
    auto glyphs = std::make_unique<OutlineGlyphs>();
    if (!loadShowGlyphs(&face, glyphs.get(), error))
        return nullptr;
    return compile(*glyphs, face, error);
}

std::unique_ptr<OutlineFont> OutlineFont::compile(const OutlineGlyphs& glyphs,
                                                  const FontFace& face, std::string* error)
{
    GLuint base = glGenLists(kFontListCount);
    if (base == 0) {
        *error = "FONT: no display lists available (is an OpenGL context current?)";
        return nullptr;
    }
    std::unique_ptr<OutlineFont> font(new (std::nothrow) OutlineFont());
    if (!font) {
        glDeleteLists(base, kFontListCount);
        *error = "FONT: out of memory";
        return nullptr;
    }
    font->fontListBase = base;
    font->face_ = face;
    for (int c = 0; c < kFontListCount; ++c) {
        const GlyphShape& shape = glyphs.glyphs[c];
        font->glyphMetrics[c] = shape.metrics;
        glNewList(base + c, GL_COMPILE);
        if (!shape.triangles.empty()) {
            glBegin(GL_TRIANGLES);
            for (size_t i = 0; i + 1 < shape.triangles.size(); i += 2)
                glVertex2f(shape.triangles[i], shape.triangles[i + 1]);
            glEnd();
        }
        // The advance is compiled into the list, so a run of lists moves the pen along by itself;
        // lists from kFontGlyphCount on leave it in place.
        if (c < kFontGlyphCount)
            glTranslatef(shape.metrics.gmfCellIncX, shape.metrics.gmfCellIncY, 0.0f);
        glEndList();
    }
    return font;
}

OutlineFont::~OutlineFont()
{
    if (fontListBase != 0)
        glDeleteLists(fontListBase, kFontListCount);
}

void OutlineFont::draw(const char* s, bool centre) const
{
    if (!s)
        return;
    glPushMatrix();
    glPushAttrib(GL_LIST_BIT);
    glListBase(fontListBase);
    GLsizei count = 0;
    float w = 0.0f;
    for (size_t i = 0;; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c != 10 && c != 0) {
            ++count;
            w += glyphMetrics[c].gmfCellIncX;
        } else {
            glPushMatrix();
            if (centre)
                glTranslatef(-w * 0.5f, 0.0f, 0.0f);
            // Each line is drawn when its end is reached: for "Go!\nAB" the terminator is at i = 6
            // with count 2, so the characters start at s + 4. An empty line draws nothing but
            // still moves down.
            glCallLists(count, GL_UNSIGNED_BYTE, s + i - count);
            glPopMatrix();
            // Outside the inner push and pop, so the next line starts from the same origin, 1.3
            // heights of 'M' lower.
            glTranslatef(0.0f, glyphMetrics['M'].gmfBlackBoxY * -1.3f, 0.0f);
            count = 0;
            w = 0.0f;
        }
        if (c == 0)
            break;
    }
    glPopAttrib();
    glPopMatrix();
}

bool isMetricCompatibleWithArial(const std::string& family)
{
    for (const char* name : {"Arial", "Liberation Sans", "Arimo", "Albany", "Albany AMT"})
        if (family == name)
            return true;
    return false;
}

bool CreateOutlineFont(std::string* error, bool verbose)
{
    std::unique_ptr<OutlineFont> font = OutlineFont::create(error);
    if (!font)
        return false;
    const FontFace& face = font->face();
    if (!isMetricCompatibleWithArial(face.family))
        std::fprintf(stderr,
                     "FONT: \"Arial\" is %s %s (%s), which is not metric-compatible: the text's widths differ "
                     "(install fonts-liberation)\n",
                     face.family.c_str(), face.style.c_str(), face.file.c_str());
    else if (verbose)
        std::fprintf(stderr, "FONT: \"Arial\" is %s %s (%s)\n", face.family.c_str(), face.style.c_str(),
                     face.file.c_str());
    // Reached only on success, so a failed call keeps the earlier font; a replaced one has its
    // lists deleted here.
    g_font = std::move(font);
    return true;
}

// The pointer is borrowed: null without a font, and invalid once the font is replaced or
// destroyed.
OutlineFont* outlineFont()
{
    return g_font.get();
}

void DestroyOutlineFont()
{
    g_font.reset();
}

void DrawOutlineText(const char* s, bool centre)
{
    if (g_font)
        g_font->draw(s, centre);
}

void DrawOutlineWarmUp()
{
    // Glyphs are fixed-function triangles in the current colour.
    glBegin(GL_TRIANGLES);
    // With identity matrices this one triangle covers the whole viewport: its long edge, x + y =
    // 2, just touches the corner (1, 1).
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(3.0f, -1.0f);
    glVertex2f(-1.0f, 3.0f);
    glEnd();
}
