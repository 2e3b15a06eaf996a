// resolveFontFace on GDI: Windows picks the face for a family name (its own
// substitutes included) and GetFontData hands over the bytes of its file, so
// FreeType reads exactly the font the system would draw with.
#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "platform/outline_font.h"
#include "platform/utf16_win32.h"

namespace {

constexpr DWORD kCollectionTag = 0x66637474;  // 'ttcf', byte-swapped as GetFontData wants tags

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};

// The bytes of the selected font's file: the whole collection when it is
// one (the face is then found inside it by name), else the single face.
bool readFontData(HDC dc, bool* collection, std::vector<unsigned char>* bytes)
{
    DWORD size = GetFontData(dc, kCollectionTag, 0, nullptr, 0);
    *collection = size != GDI_ERROR && size > 0;
    const DWORD table = *collection ? kCollectionTag : 0;
    if (!*collection)
        size = GetFontData(dc, 0, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0)
        return false;
    bytes->resize(size);
    return GetFontData(dc, table, 0, bytes->data(), size) == size;
}

// Family, style and face index of the face in `bytes` whose family GDI
// named (the first face when none matches), read with FreeType.
bool describeFace(const std::vector<unsigned char>& bytes, const std::string& gdiName, FontFace* face)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    bool found = false;
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face f = nullptr;
        if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), i, &f) != 0)
            continue;
        faces = f->num_faces;
        const std::string family = f->family_name ? f->family_name : "";
        if (!found || family == gdiName) {
            face->family = family;
            face->style = f->style_name ? f->style_name : "";
            face->index = static_cast<int>(i);
            found = true;
        }
        const bool named = family == gdiName;
        FT_Done_Face(f);
        if (named)
            break;
    }
    FT_Done_FreeType(lib);
    return found;
}

}  // namespace

bool resolveFontFace(const std::string& family, const std::string& configFile, FontFace* face,
                     std::string* error)
{
    if (!configFile.empty()) {
        *error = "FONT: a fontconfig file cannot choose fonts on Windows";
        return false;
    }
    std::unique_ptr<HDC__, DcDeleter> dc(CreateCompatibleDC(nullptr));
    if (!dc) {
        *error = "FONT: cannot create a device context to look up \"" + family + "\"";
        return false;
    }
    LOGFONTW request{};
    request.lfHeight = -2048;  // the size does not matter: the file's bytes are read
    request.lfWeight = FW_NORMAL;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfOutPrecision = OUT_OUTLINE_PRECIS;
    request.lfQuality = ANTIALIASED_QUALITY;
    request.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const std::wstring wide = widenUtf8(family);
    if (wide.empty() || wide.size() >= LF_FACESIZE) {
        *error = "FONT: invalid font name \"" + family + "\"";
        return false;
    }
    wide.copy(request.lfFaceName, wide.size());
    std::unique_ptr<HFONT__, FontDeleter> font(CreateFontIndirectW(&request));
    if (!font || !SelectObject(dc.get(), font.get())) {
        *error = "FONT: the system has no font for \"" + family + "\"";
        return false;
    }

    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    wchar_t gdiName[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, gdiName);
    const std::string picked = narrowUtf16(gdiName);
    bool collection = false;
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    if (!(metrics.tmPitchAndFamily & TMPF_TRUETYPE) || !readFontData(dc.get(), &collection, bytes.get())) {
        *error = "FONT: no outline font found for \"" + family + "\" (the system offers \"" + picked + "\")";
        return false;
    }
    if (!describeFace(*bytes, picked, face)) {
        *error = "FONT: the font the system offers for \"" + family + "\" (\"" + picked + "\") cannot be read";
        return false;
    }
    if (!collection)
        face->index = 0;
    face->file = "GDI's font for \"" + family + "\"";
    face->data = std::move(bytes);
    return true;
}
