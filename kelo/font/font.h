#pragma once

#include "kelo/font/glyph_atlas.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelo {

// One font as asked for: an atlas of glyphs and the scale it is drawn at.
// Measuring works from the glyph records alone, without GL or FreeType.
class font {
public:
    font(std::string family, std::int32_t size, float scale, bool distance_field,
         std::shared_ptr<const glyph_atlas> atlas);

    const std::string& get_family() const { return family_; }
    std::int32_t get_size() const { return size_; }
    float get_scale() const { return scale_; }
    bool is_distance_field() const { return distance_field_; }
    const std::shared_ptr<const glyph_atlas>& get_atlas() const { return atlas_; }
    const glyph& get_glyph(unsigned char c) const { return atlas_->glyphs[c]; }

    // One character's advance at this font's scale.
    float get_char_width(unsigned char c) const;
    // The line height at this font's scale, truncated.
    std::int32_t get_line_height() const;
    // The advances of the text's bytes summed with truncation after each
    // one, then scaled and truncated; 0 for an empty text.
    std::int32_t get_text_width(const std::string& text) const;
    // Fits text into max_width: when it is wider, its longest prefix that
    // fits together with the suffix, followed by the suffix (nothing when
    // the suffix alone does not fit). True when the text was shortened.
    bool fit_text(const std::string& text, std::int32_t max_width, std::string& out_text, std::int32_t& out_width,
                  const std::string& suffix) const;

private:
    std::string family_;
    std::int32_t size_ = 0;
    float scale_ = 1.0f;
    bool distance_field_ = false;
    std::shared_ptr<const glyph_atlas> atlas_;
};

}  // namespace kelo
