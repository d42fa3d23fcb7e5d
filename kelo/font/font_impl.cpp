#include "kelo/font/font.h"

#include "kelo/text_encoding.h"

namespace kelo {

namespace {

bool is_ascii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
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
    // The number of leading characters that fit together with the suffix.
    const auto kept_characters = [&](std::size_t count, const auto& character_at) {
        std::size_t kept = 0;
        for (; kept < count; ++kept) {
            const float next = width + get_character_width(character_at(kept));
            if (static_cast<std::int32_t>(next) > max_width)
                break;
            width = next;
        }
        return kept;
    };
    if (is_ascii(text)) {
        // Its bytes are its characters: only the prefix that is kept is read,
        // however long the text.
        const std::size_t kept = kept_characters(
            text.size(), [&text](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); });
        out_text = text.substr(0, kept) + suffix;
    } else {
        const std::u32string characters = text_encoding::characters(text);
        const std::vector<std::size_t> offsets = text_encoding::character_offsets(text);
        const std::size_t kept =
            kept_characters(characters.size(), [&characters](std::size_t i) { return characters[i]; });
        out_text = text.substr(0, offsets[kept]) + suffix;
    }
    out_width = static_cast<std::int32_t>(width);
    return true;
}

}  // namespace kelo
