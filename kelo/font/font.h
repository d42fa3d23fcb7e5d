#pragma once

#include "kelo/font/glyph_atlas.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelo {

// One font as asked for: an atlas of glyphs and the scale it is drawn at.
// Measuring works from the glyph records alone, without GL or rendering.
// A text is read as UTF-8 when its bytes are valid UTF-8, else byte by byte
// as Windows-1252 (text_encoding.h).
class font {
public:
    font(std::string family, std::int32_t size, float scale, bool distance_field,
         std::shared_ptr<glyph_atlas> atlas);

    const std::string& get_family() const { return family_; }
    std::int32_t get_size() const { return size_; }
    float get_scale() const { return scale_; }
    bool is_distance_field() const { return distance_field_; }
    const std::shared_ptr<glyph_atlas>& get_atlas() const { return atlas_; }
    // The glyph of a byte of Windows-1252 text.
    const glyph& get_glyph(unsigned char c) const { return atlas_->glyphs[c]; }
    // The glyph of any character (measured on first use).
    const glyph& find_glyph(char32_t code_point) const { return atlas_->find(code_point); }

    // One character's advance at this font's scale.
    float get_char_width(unsigned char c) const;
    float get_character_width(char32_t code_point) const;
    // The line height at this font's scale, truncated.
    std::int32_t get_line_height() const;
    // The advances of the text's characters summed with truncation after
    // each one, then scaled and truncated; 0 for an empty text.
    std::int32_t get_text_width(const std::string& text) const;
    // Fits text into max_width: when it is wider, its longest prefix of
    // whole characters that fits together with the suffix, followed by the
    // suffix (nothing when the suffix alone does not fit). True when the
    // text was shortened.
    bool fit_text(const std::string& text, std::int32_t max_width, std::string& out_text, std::int32_t& out_width,
                  const std::string& suffix) const;

private:
    std::string family_;
    std::int32_t size_ = 0;
    float scale_ = 1.0f;
    bool distance_field_ = false;
    std::shared_ptr<glyph_atlas> atlas_;
};

}  // namespace kelo
