#pragma once

#include "kelo/gl/ui/wixel/text_metrics.h"

#include <map>
#include <string>

namespace kelo::wixel::test {

// Every character is `advance` pixels wide (a text is read as the font
// layer reads it: UTF-8 when valid, else byte by byte) and a line `line`
// pixels high, whatever the font; with has_fonts false no font is found.
class fixed_text_metrics final : public text_metrics {
public:
    struct settings {
        std::int32_t advance = 7;
        std::int32_t line = 14;
        bool has_fonts = true;
        // How often each text was fitted: a label fitted on every layout
        // shows here.
        std::map<std::string, std::int32_t> fits;
    };

    explicit fixed_text_metrics(settings& shared) : settings_(&shared) {}

    bool has_font(const font_desc&) override { return settings_->has_fonts; }
    std::int32_t text_width(const std::string& text, const font_desc& desc) override;
    std::int32_t line_height(const font_desc&) override { return settings_->has_fonts ? settings_->line : 0; }
    bool fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc, std::string& out_text,
                  std::int32_t& out_width, const std::string& suffix) override;

private:
    settings* settings_ = nullptr;
};

}  // namespace kelo::wixel::test
