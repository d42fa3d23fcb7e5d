/*
 * Measures and fits text with real font metrics and no window, then checks that an item takes its
 * width from the same measurements.
 */
#include "kelo/gl/ui/wixel/font_text_metrics.h"

#include "kelo/font/font_manager.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo::wixel {
namespace {

// The program's metrics: FreeType glyphs, no GL context anywhere.
TEST(font_text_metrics, measures_the_default_font_without_gl)
{
    font_text_metrics metrics;
    const font_desc desc{font_manager::default_font_name, font_manager::default_font_size, 1.0f, false};
    ASSERT_TRUE(metrics.has_font(desc));
    const std::int32_t short_width = metrics.text_width("ab", desc);
    const std::int32_t long_width = metrics.text_width(std::string(60, 'W'), desc);
    EXPECT_GT(short_width, 0);
    EXPECT_GT(long_width, short_width);
    EXPECT_GT(metrics.line_height(desc), 0);

    std::string fitted;
    std::int32_t fitted_width = 0;
    // Sixty wide letters cannot fit in 50 pixels, so the text is cut; the dots count towards the
    // fitted width.
    EXPECT_TRUE(metrics.fit_text(std::string(60, 'W'), 50, desc, fitted, fitted_width, "..."));
    EXPECT_LE(fitted_width, 50);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");

    // An item sized by them: the label's width plus 8 once that passes 120.
    wixel_interface::destroy_instance();
    ASSERT_NE(wixel_interface::instance(), nullptr);
    const test::test_item wide(std::string(60, 'W'), 1);
    EXPECT_EQ(wide.width(), long_width + 8);
    wixel_interface::destroy_instance();
}

}  // namespace
}  // namespace kelo::wixel
