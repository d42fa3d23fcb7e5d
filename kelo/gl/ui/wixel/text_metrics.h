#pragma once

#include "kelo/font/font_desc.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

// How the toolkit measures text. The interface holds one: the font layer's
// (no GL needed) in the program, a fixed-advance stand-in in tests.
class text_metrics {
public:
    virtual ~text_metrics() = default;

    // False when no font can be had for the description.
    virtual bool has_font(const font_desc& desc) = 0;
    // 0 without a font.
    virtual std::int32_t text_width(const std::string& text, const font_desc& desc) = 0;
    virtual std::int32_t line_height(const font_desc& desc) = 0;
    // The text cut from its end until it and the suffix fit max_width, with
    // the suffix; true when it was cut. Without a font the text is kept.
    virtual bool fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc,
                          std::string& out_text, std::int32_t& out_width, const std::string& suffix) = 0;
};

}  // namespace kelo::wixel
