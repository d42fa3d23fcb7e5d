#pragma once

#include "kelo/font/glyph_atlas.h"

#include <memory>
#include <string>

namespace kelo {

// Rasterises the 256 characters of Windows-1252 text from a font file with
// FreeType: as signed distance fields (for drawing at any scale) or as plain
// grey coverage. Needs no GL. One thread at a time.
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
    // without pixels (width 0) when no character has any.
    std::shared_ptr<glyph_atlas> rasterize(const std::string& path, int size, bool distance_field);

private:
    void* library_ = nullptr;  // FT_Library
};

}  // namespace kelo
