// resolveFontFace on fontconfig: the Linux way to find a face by family name.
#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/outline_font.h"

namespace {

struct FcConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// Copies value number n of a string property, or gives an empty string when there is none. The
// pattern keeps ownership of the text behind s, so the copy may outlive it.
std::string patternString(FcPattern* p, const char* object, int n = 0)
{
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s)
        return {};
    return reinterpret_cast<const char*>(s);
}

// True when one of the match's family names is among the families the
// configuration listed for the request (the name itself, its metric aliases
// and the generic sans-serif defaults). Anything else is fontconfig's
// last-resort fallback, which may be a serif or symbol face.
bool isConfiguredSubstitute(FcPattern* request, FcPattern* match)
{
    // The request must already have been through FcConfigSubstitute, or it would hold just the
    // name asked for and aliases would be turned down. If the configuration adds "Liberation Sans"
    // to a request for "Arial", a match named "liberation sans" passes, as case is ignored. Each
    // loop ends at the first index without a value.
    FcChar8* have = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &have) == FcResultMatch; ++i) {
        FcChar8* want = nullptr;
        for (int j = 0; FcPatternGetString(request, FC_FAMILY, j, &want) == FcResultMatch; ++j) {
            if (FcStrCmpIgnoreCase(have, want) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace

bool resolveFontFace(const std::string& family, const std::string& configFile, FontFace* face,
                     std::string* error)
{
    // Declared before the patterns, so it is destroyed after them; it stays null when the default
    // configuration is used.
    FcConfigPtr own;
    FcConfig* config = nullptr;  // null: the process's current configuration
    if (configFile.empty()) {
        if (!FcInit()) {
            *error = "FONT: fontconfig could not load its configuration";
            return false;
        }
    } else {
        own.reset(FcConfigCreate());
        // The order matters: parsing collects the font folders the file names, and
        // FcConfigBuildFonts then scans them. FcTrue makes a missing file an error.
        if (!own ||
            !FcConfigParseAndLoad(own.get(), reinterpret_cast<const FcChar8*>(configFile.c_str()),
                                  FcTrue) ||
            !FcConfigBuildFonts(own.get())) {
            *error = "FONT: cannot read fontconfig file " + configFile;
            return false;
        }
        config = own.get();
    }

    FcPatternPtr request(FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())));
    if (!request) {
        *error = "FONT: invalid font name \"" + family + "\"";
        return false;
    }
    // These properties only weigh in the choice of the nearest font and do not exclude others,
    // which is why FC_OUTLINE is read back from the match below.
    FcPatternAddBool(request.get(), FC_OUTLINE, FcTrue);
    FcPatternAddBool(request.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, the configuration's rules first and the
    // defaults for what is still unset after them.
    FcConfigSubstitute(config, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());

    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(config, request.get(), &result));
    FcBool outline = FcFalse;
    if (!match || FcPatternGetBool(match.get(), FC_OUTLINE, 0, &outline) != FcResultMatch ||
        !outline || patternString(match.get(), FC_FILE).empty()) {
        *error = "FONT: no outline font found for \"" + family +
                 "\"; install a sans-serif font such as fonts-liberation";
        return false;
    }
    std::string found = patternString(match.get(), FC_FAMILY);
    if (!isConfiguredSubstitute(request.get(), match.get())) {
        *error = "FONT: \"" + family + "\" resolves only to \"" + found +
                 "\", which is not a sans-serif substitute; install fonts-liberation";
        return false;
    }
    // The face is written only from here on, so a failed call leaves it as it was. The index stays
    // 0 if the match has none.
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    face->family = found;
    face->style = patternString(match.get(), FC_STYLE);
    face->file = patternString(match.get(), FC_FILE);
    face->index = index;
    return true;
}

