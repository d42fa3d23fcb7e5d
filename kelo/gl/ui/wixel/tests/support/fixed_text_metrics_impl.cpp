/*
 * Measures and shortens text at one fixed width per character, so tests can work out layouts by
 * hand.
 */
#include "kelo/gl/ui/wixel/tests/support/fixed_text_metrics.h"

#include "kelo/text_encoding.h"

namespace kelo::wixel::test {

std::int32_t fixed_text_metrics::text_width(const std::string& text, const font_desc&)
{
    // Characters as the font layer reads them: UTF-8 when valid, else bytes.
    const auto characters = static_cast<std::int32_t>(text_encoding::characters(text).size());
    return settings_->has_fonts ? characters * settings_->advance : 0;
}

bool fixed_text_metrics::fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc,
                                  std::string& out_text, std::int32_t& out_width, const std::string& suffix)
{
    ++settings_->fits[text];
    out_text = text;
    out_width = text_width(text, desc);
    if (!settings_->has_fonts) {
        out_width = 0;
        return false;
    }
    if (out_width <= max_width)
        return false;
    const std::int32_t suffix_width = text_width(suffix, desc);
    // When even the suffix is too wide, the result is empty, yet true still reports that the text
    // was cut.
    if (suffix_width > max_width) {
        out_text.clear();
        out_width = 0;
        return true;
    }
    // Whole characters are removed, so UTF-8 sequences stay intact. With advance 7, a limit of 30
    // and a one-character suffix, "abcdef" shrinks to "abc": 21 + 7 = 28.
    while (!out_text.empty() && text_width(out_text, desc) + suffix_width > max_width)
        text_encoding::remove_last_character(out_text);
    out_width = text_width(out_text, desc) + suffix_width;
    out_text += suffix;
    return true;
}

}  // namespace kelo::wixel::test
