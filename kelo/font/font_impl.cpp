#include "kelo/font/font.h"

#include "kelo/text_encoding.h"

#include <algorithm>
#include <optional>

namespace kelo {

namespace {

bool is_ascii_byte(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

bool is_ascii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), is_ascii_byte);
}

// The text's width as get_text_width gives it, when its leading ASCII bytes
// tell it: read up to the first byte that makes it wider than max_width
// (advances are never negative, so the whole text is wider too). Nothing
// when a byte beyond ASCII comes first: how it reads depends on the whole
// text.
std::optional<std::int32_t> ascii_width_past(const font& f, const std::string& text, std::int32_t max_width)
{
    std::int32_t width = 0;
    const auto scaled = [&] { return static_cast<std::int32_t>(static_cast<float>(width) * f.get_scale()); };
    for (char c : text) {
        if (!is_ascii_byte(c))
            return std::nullopt;
        const float advance = f.get_glyph(static_cast<unsigned char>(c)).advance;
        width = static_cast<std::int32_t>(static_cast<float>(width) + advance);
        if (scaled() > max_width)
            break;
    }
    return scaled();
}

}  // namespace

font::font(std::string family, std::int32_t size, float scale, bool distance_field,
           std::shared_ptr<glyph_atlas> atlas)
    : family_(std::move(family)), size_(size), scale_(scale), distance_field_(distance_field), atlas_(std::move(atlas))
{
}

float font::get_char_width(unsigned char c) const
{
    return get_glyph(c).advance * scale_;
}

float font::get_character_width(char32_t code_point) const
{
    return find_glyph(code_point).advance * scale_;
}

std::int32_t font::get_line_height() const
{
    return static_cast<std::int32_t>(static_cast<float>(atlas_->line_height) * scale_);
}

std::int32_t font::get_text_width(const std::string& text) const
{
    std::int32_t width = 0;
    const auto add = [&width](float advance) {
        width = static_cast<std::int32_t>(static_cast<float>(width) + advance);
    };
    // Most text is plain ASCII: its bytes are its characters.
    if (is_ascii(text)) {
        for (char c : text)
            add(get_glyph(static_cast<unsigned char>(c)).advance);
    } else {
        for (char32_t c : text_encoding::characters(text))
            add(find_glyph(c).advance);
    }
    return static_cast<std::int32_t>(static_cast<float>(width) * scale_);
}

bool font::fit_text(const std::string& text, std::int32_t max_width, std::string& out_text, std::int32_t& out_width,
                    const std::string& suffix) const
{
    // Most text is plain ASCII, and ASCII bytes are the same characters in
    // either encoding: a long text is read only as far as its leading ASCII
    // bytes measure and keep it.
    const std::optional<std::int32_t> ascii_width = ascii_width_past(*this, text, max_width);
    out_width = ascii_width ? *ascii_width : get_text_width(text);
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
    // Adds the character when it still fits together with the suffix.
    const auto keeps = [&](char32_t c) {
        const float next = width + get_character_width(c);
        if (static_cast<std::int32_t>(next) > max_width)
            return false;
        width = next;
        return true;
    };
    std::size_t kept = 0;
    while (kept < text.size() && is_ascii_byte(text[kept]) && keeps(static_cast<unsigned char>(text[kept])))
        ++kept;
    std::size_t end = kept;
    if (kept < text.size() && !is_ascii_byte(text[kept])) {
        // The ASCII bytes kept are its first characters in either encoding.
        const std::u32string characters = text_encoding::characters(text);
        while (kept < characters.size() && keeps(characters[kept]))
            ++kept;
        end = text_encoding::character_offsets(text)[kept];
    }
    out_text = text.substr(0, end) + suffix;
    out_width = static_cast<std::int32_t>(width);
    return true;
}

}  // namespace kelo
