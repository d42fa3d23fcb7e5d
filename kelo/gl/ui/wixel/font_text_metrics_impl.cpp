/*
 * Passes each measurement on to the global font manager, which is looked up again on every call,
 * so the object keeps no state of its own and can exist before the manager does. While there is no
 * manager, fonts count as missing and sizes as zero.
 */
#include "kelo/gl/ui/wixel/font_text_metrics.h"

#include "kelo/font/font_manager.h"

namespace kelo::wixel {

bool font_text_metrics::has_font(const font_desc& desc)
{
    font_manager* fonts = font_manager::instance();
    return fonts && fonts->get_font(desc);
}

std::int32_t font_text_metrics::text_width(const std::string& text, const font_desc& desc)
{
    font_manager* fonts = font_manager::instance();
    return fonts ? fonts->get_text_width(text, desc) : 0;
}

std::int32_t font_text_metrics::line_height(const font_desc& desc)
{
    font_manager* fonts = font_manager::instance();
    return fonts ? fonts->get_line_height(desc) : 0;
}

bool font_text_metrics::fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc,
                                 std::string& out_text, std::int32_t& out_width, const std::string& suffix)
{
    font_manager* fonts = font_manager::instance();
    // Both outputs are filled here too: the text comes back uncut and without the suffix.
    if (!fonts) {
        out_text = text;
        out_width = 0;
        return false;
    }
    return fonts->fit_text(text, max_width, desc, out_text, out_width, suffix);
}

}  // namespace kelo::wixel
