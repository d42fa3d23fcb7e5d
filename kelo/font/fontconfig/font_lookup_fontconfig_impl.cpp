/*
 * Answers questions about the installed fonts by listing them through Fontconfig. Each lookup
 * builds a pattern to match and a set of properties to report, and hands both to for_each_font,
 * which starts the library if need be, shows the matches to a visitor until it returns true, and
 * frees everything. Strings read from a font belong to that listing, so the visitors copy them
 * before it is destroyed.
 */
#include "kelo/font/font_lookup.h"

#include "kelo/string_utils.h"

#include <fontconfig/fontconfig.h>

namespace kelo::font_lookup {

namespace {

// Fontconfig's configuration, loaded on the first lookup and released at
// exit. Its patterns reach their elements by offset, not by pointer, so a
// leak checker would report the configuration it keeps as lost.
class fontconfig_session {
public:
    fontconfig_session() { FcInit(); }
    ~fontconfig_session() { FcFini(); }
    fontconfig_session(const fontconfig_session&) = delete;
    fontconfig_session& operator=(const fontconfig_session&) = delete;
};

void start_fontconfig()
{
    // A static local is built once, even if threads meet here, and destroyed at exit.
    static const fontconfig_session session;
}

// The fonts of the current configuration with the asked properties.
template <class Visit>
void for_each_font(FcPattern* pattern, FcObjectSet* properties, Visit&& visit)
{
    start_fontconfig();
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, properties)) {
        for (int i = 0; i < fonts->nfont; ++i)
            if (visit(fonts->fonts[i]))
                break;
        FcFontSetDestroy(fonts);
    }
    // Both arguments are owned here and freed even when the listing fails, so a caller must not
    // use them afterwards.
    FcObjectSetDestroy(properties);
    FcPatternDestroy(pattern);
}

std::string file_of(FcPattern* font)
{
    FcChar8* file = nullptr;
    return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch ? reinterpret_cast<const char*>(file) : "";
}

}  // namespace

std::string find_installed_file(const std::string& file_name)
{
    const std::string wanted = string_utils::to_lower(file_name);
    std::string found;
    // The folder is left out of the comparison, and the first match ends the search; with no match
    // the result stays empty.
    for_each_font(FcPatternCreate(), FcObjectSetBuild(FC_FILE, nullptr), [&](FcPattern* font) {
        const std::string path = file_of(font);
        if (string_utils::to_lower(extract_file_name(path, true)) != wanted)
            return false;
        found = path;
        return true;
    });
    return found;
}

std::string find_installed_family(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    std::string found;
    // A listed font carries just the properties asked for, so the width must be named here to be
    // read in the visitor.
    for_each_font(pattern, FcObjectSetBuild(FC_FILE, FC_WIDTH, nullptr), [&](FcPattern* font) {
        // This value stands when the font gives no width, so such a font counts as normal.
        int width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        if (width != FC_WIDTH_NORMAL)
            return false;
        found = file_of(font);
        return true;
    });
    return found;
}

std::set<std::string> list_truetype_families()
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    std::set<std::string> families;
    for_each_font(pattern, FcObjectSetBuild(FC_FAMILY, nullptr), [&](FcPattern* font) {
        FcChar8* family = nullptr;
        // One font can have several family names, so the index runs until there is no further one.
        for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i)
            families.insert(reinterpret_cast<const char*>(family));
        return false;
    });
    return families;
}

}  // namespace kelo::font_lookup
