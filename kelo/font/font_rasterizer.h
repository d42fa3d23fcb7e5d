#pragma once

#include "kelo/font/glyph_atlas.h"

#include <memory>
#include <string>

namespace kelo {

// Opens font files with FreeType and lays out their atlases: the 256
// characters of Windows-1252 text measured at once, their pixels (signed
// distance fields for drawing at any scale, or plain grey coverage)
// rendered by the atlas when text first needs them. Needs no GL. One thread
// at a time.
class font_rasterizer {
public:
    // Half the distance field's reach on each side of a glyph, in pixels;
    // text drawing insets its texture coordinates to match.
    static constexpr int distance_field_spread = 8;

    font_rasterizer();
    ~font_rasterizer();
    font_rasterizer(const font_rasterizer&) = delete;
    font_rasterizer& operator=(const font_rasterizer&) = delete;

    bool is_valid() const { return library_ != nullptr; }

    // Null when the file cannot be opened as a font or sized; an atlas
    // without pixels (width 0) when no character has any. The atlas keeps
    // the file open to render its characters.
    std::shared_ptr<glyph_atlas> rasterize(const std::string& path, int size, bool distance_field);

private:
    std::shared_ptr<void> library_;  // FT_Library, kept by every atlas's source
};

}  // namespace kelo
