#pragma once

#include "kelo/gl/ui/wixel/text_metrics.h"

namespace kelo::wixel {

// Text metrics of the font manager: FreeType glyphs, measured without GL.
class font_text_metrics final : public text_metrics {
public:
    bool has_font(const font_desc& desc) override;
    std::int32_t text_width(const std::string& text, const font_desc& desc) override;
    std::int32_t line_height(const font_desc& desc) override;
    bool fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc, std::string& out_text,
                  std::int32_t& out_width, const std::string& suffix) override;
};

}  // namespace kelo::wixel
