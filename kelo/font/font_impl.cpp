#include "kelo/font/font.h"

namespace kelo {

font::font(std::string family, std::int32_t size, float scale, bool distance_field,
           std::shared_ptr<const glyph_atlas> atlas)
    : family_(std::move(family)), size_(size), scale_(scale), distance_field_(distance_field), atlas_(std::move(atlas))
{
}

float font::get_char_width(unsigned char c) const
{
    return get_glyph(c).advance * scale_;
}

std::int32_t font::get_line_height() const
{
    return static_cast<std::int32_t>(static_cast<float>(atlas_->line_height) * scale_);
}

std::int32_t font::get_text_width(const std::string& text) const
{
    std::int32_t width = 0;
    for (char c : text)
        width = static_cast<std::int32_t>(static_cast<float>(width) + get_glyph(static_cast<unsigned char>(c)).advance);
    return static_cast<std::int32_t>(static_cast<float>(width) * scale_);
}

bool font::fit_text(const std::string& text, std::int32_t max_width, std::string& out_text, std::int32_t& out_width,
                    const std::string& suffix) const
{
    out_width = get_text_width(text);
    if (out_width <= max_width) {
        out_text = text;
        return false;
    }
    const std::int32_t suffix_width = get_text_width(suffix);
    if (suffix_width >= max_width) {
        out_text.clear();
        out_width = 0;
        return true;
    }
    float width = static_cast<float>(suffix_width);
    std::size_t kept = 0;
    for (; kept < text.size(); ++kept) {
        const float next = width + get_char_width(static_cast<unsigned char>(text[kept]));
        if (static_cast<std::int32_t>(next) > max_width)
            break;
        width = next;
    }
    out_text = text.substr(0, kept) + suffix;
    out_width = static_cast<std::int32_t>(width);
    return true;
}

}  // namespace kelo
