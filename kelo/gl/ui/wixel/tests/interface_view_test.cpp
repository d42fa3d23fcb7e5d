/*
 * Checks how the interface keeps its view settings and converts points between window pixels and
 * UI coordinates. The settings come first: windows are pulled back into reach when the screen
 * shrinks, a scale out of range is refused, and zoom and transparency are clamped. The transforms
 * then combine screen size, zoom, scale and window offset, first with extreme values and then with
 * exact results. These settings stay in the interface from one case to the next, so the loops set
 * what they depend on again before they check.
 */
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/window_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kelo::wixel {
namespace {

using interface_view_test = test::wixel_fixture;

// A window at (900,600) is out of reach once the screen is 300 high or 500 wide. Resizing the
// screen has to move it so that the title bar fits in height and at least reachable_bar_width of
// it shows across. Top windows and boxes are held in different ways, so both go through the same
// sizes.
TEST_F(interface_view_test, windows_low_and_right_in_a_window_made_smaller_keep_their_title_bars_in_reach)
{
    struct size_case {
        const char* what;
        extent window;
    };
    const size_case sizes[] = {{"shorter", {1280, 300}}, {"narrower", {500, 720}}, {"smaller both ways", {400, 200}}};
    enum class kind { top_window, box };
    for (const kind k : {kind::top_window, kind::box}) {
        for (const size_case& c : sizes) {
            const std::string what = std::string(k == kind::top_window ? "a top window, " : "a box, ") + c.what;
            // Back to the full size first, so that (900,600) lies on the screen before it is made
            // smaller.
            ui().set_screen_size(1280, 720);
            container* window = nullptr;
            if (k == kind::top_window) {
                window = new widget("Tools", 5, true, true, false, {0, 0});
                ui().insert_container(window);
            } else {
                window = new message_box("Information Box", "Done.", invalid_id, {0, 0}, false,
                                         {"OK", 0, event(), 13}, nullptr);
                ui().popup(window, false);
            }
            // Automatic sizing is turned off so that the size set next is kept.
            window->set_auto_resize(false);
            window->set_size(300, 200);
            window->set_position(900, 600);
            ui().set_screen_size(c.window.width, c.window.height);
            const point at = window->position();
            const extent bar = window->bar_size();
            EXPECT_TRUE(at.y >= 0 && at.y + bar.height <= c.window.height) << what << ": the bar at " << at.y;
            // The part of the bar that shows: a bar 300 wide at x 450 in a window 500 wide shows
            // 500 - 450 = 50.
            EXPECT_GE(std::min(at.x + bar.width, c.window.width) - std::max(at.x, 0), reachable_bar_width)
                << what << ": the bar at " << at.x << ", " << bar.width << " wide";
            // The window is taken away by the way that fits its kind, so the next resize does not
            // meet it again.
            if (k == kind::top_window)
                ui().remove_container(window, true);
            else
                window->hide();
        }
    }
}

// Values out of range are refused, not clamped. Starting from 1 shows the difference: 0.49 leaves
// 1 and does not become 0.5, and 4.01 leaves 1 and does not become 4. Both ends belong to the
// range, and NaN is refused as well.
TEST_F(interface_view_test, the_ui_scale_takes_only_values_from_half_to_four)
{
    const std::pair<float, float> cases[] = {
        {0.49f, 1.0f}, {0.5f, 0.5f}, {4.0f, 4.0f}, {4.01f, 1.0f}, {std::nanf(""), 1.0f}, {2.0f, 2.0f},
    };
    for (const auto& [given, kept] : cases) {
        ui().set_ui_scale(1.0f);
        ui().set_ui_scale(given);
        EXPECT_EQ(ui().get_ui_scale(), kept) << given;
    }
}

// Unlike the scale, these go to the nearest limit: transparency to 0 or 1, zoom to 1 or max_zoom,
// infinity included. NaN compares false with everything, so it needs care in a clamp; here it has
// to give 1.
TEST_F(interface_view_test, transparency_and_zoom_are_clamped)
{
    ui().set_visual_transparency(-1.0f);
    EXPECT_EQ(ui().get_visual_transparency(), 0.0f);
    ui().set_visual_transparency(2.0f);
    EXPECT_EQ(ui().get_visual_transparency(), 1.0f);
    ui().set_zoom(0.5f);
    EXPECT_EQ(ui().get_zoom(), 1.0f);
    ui().set_zoom(std::nanf(""));
    EXPECT_EQ(ui().get_zoom(), 1.0f);
    ui().set_zoom(1.0e30f);
    EXPECT_EQ(ui().get_zoom(), wixel_interface::max_zoom);
    ui().set_zoom(std::numeric_limits<float>::infinity());
    EXPECT_EQ(ui().get_zoom(), wixel_interface::max_zoom);
}

// Converting a floating-point value to an integer type that cannot hold it is undefined in C++, so
// the results must be limited before the conversion. The bound checked is 2^30 = 1073741824, half
// of the positive int32 range.
TEST_F(interface_view_test, extreme_inputs_give_coordinates_within_range_through_every_transform)
{
    // Run in the sanitizer build: no conversion here may be undefined.
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t small = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t limit = 1 << 30;
    struct case_t {
        const char* what;
        extent screen;
        float zoom;
        float scale;
        point window_offset;
        point p;
    };
    const case_t cases[] = {
        {"largest point", {1280, 720}, 1.0f, 1.0f, {0, 0}, {big, big}},
        {"smallest point", {1280, 720}, 1.0f, 1.0f, {0, 0}, {small, small}},
        {"zoomed far", {1280, 720}, 1.0e30f, 4.0f, {0, 0}, {big, small}},
        {"offsets at the ends", {1280, 720}, 2.0f, 1.0f, {big, small}, {big, small}},
        {"huge screen", {big, big}, 100.0f, 4.0f, {small, big}, {small, big}},
        {"negative screen", {small, small}, 3.0f, 0.5f, {big, big}, {big, big}},
        {"empty screen", {0, 0}, 1.0f, 1.0f, {0, 0}, {0, 0}},
    };
    for (const case_t& c : cases) {
        ui().set_screen_size(c.screen.width, c.screen.height);
        ui().set_zoom(c.zoom);
        ui().set_ui_scale(1.0f);
        ui().set_ui_scale(c.scale);
        ui().set_window_offset(c.window_offset.x, c.window_offset.y);
        for (const point& r : {ui().get_view_offset(), ui().world_to_screen(c.p), ui().screen_to_world(c.p),
                               ui().screen_to_unscaled(c.p), ui().to_window_pixels(c.p, true),
                               ui().to_window_pixels(c.p, false), ui().from_window_pixels(c.p, true),
                               ui().from_window_pixels(c.p, false)}) {
            // Widened to 64 bits before abs, because the smallest int32 has no positive
            // counterpart in 32 bits.
            EXPECT_LE(std::abs(static_cast<std::int64_t>(r.x)), limit) << c.what;
            EXPECT_LE(std::abs(static_cast<std::int64_t>(r.y)), limit) << c.what;
        }
    }
}

// At zoom 1 the offset is zero even for an odd size, with no half pixel left over. At zoom 2 half
// of the window is visible, and the offset is half of the rest: (1280 - 640) / 2 = 320 and (720 -
// 360) / 2 = 180.
TEST_F(interface_view_test, zoom_offsets_the_view_about_the_top_left_corner)
{
    ui().set_screen_size(1281, 721);
    EXPECT_EQ(ui().get_view_offset(), (point{0, 0}));
    ui().set_screen_size(1280, 720);
    ui().set_zoom(2.0f);
    EXPECT_EQ(ui().get_view_offset(), (point{320, 180}));
    ui().set_screen_size(640, 360);
    EXPECT_EQ(ui().get_view_offset(), (point{160, 90})) << "a new size applies the zoom again";
}

// With scale and zoom at 1 the result is the point plus the window offset and nothing else.
// Otherwise one pixel is added: zoom 2 gives 100 * 2 + 1 = 201. Scaling is done about the centre
// (640,360): (100 - 640) * 2 + 640 + 1 = -439. The way back may be off by one pixel through
// rounding.
TEST_F(interface_view_test, world_to_screen_and_back)
{
    struct case_t {
        float scale;
        float zoom;
        point window_offset;
        point ui;
        point screen;
    };
    const case_t cases[] = {
        {1.0f, 1.0f, {0, 0}, {100, 50}, {100, 50}},
        {1.0f, 1.0f, {7, -3}, {100, 50}, {107, 47}},  // exactly p + window offset
        {1.0f, 2.0f, {0, 0}, {100, 50}, {201, 101}},
        {1.0f, 2.0f, {0, 0}, {0, 0}, {1, 1}},
        {2.0f, 1.0f, {0, 0}, {100, 50}, {-439, -259}},  // (p - c) * 2 + c, plus 1
    };
    for (const case_t& c : cases) {
        ui().set_screen_size(1280, 720);
        ui().set_ui_scale(c.scale);
        ui().set_zoom(c.zoom);
        ui().set_window_offset(c.window_offset.x, c.window_offset.y);
        EXPECT_EQ(ui().world_to_screen(c.ui), c.screen) << c.scale << " " << c.zoom;
        const point back = ui().screen_to_world(c.screen);
        EXPECT_LE(std::abs(back.x - c.ui.x), 1) << c.scale << " " << c.zoom;
        EXPECT_LE(std::abs(back.y - c.ui.y), 1) << c.scale << " " << c.zoom;
    }
}

// Zoom is the one setting that counts here: 200 / 2 = 100 and 100 / 2 = 50. Scale and window
// offset are set to values that would show in the result if they were applied.
TEST_F(interface_view_test, unscaled_items_ignore_the_ui_scale_and_the_window_offset)
{
    ui().set_screen_size(1280, 720);
    ui().set_ui_scale(2.0f);
    ui().set_window_offset(30, 30);
    ui().set_zoom(2.0f);
    EXPECT_EQ(ui().screen_to_unscaled({200, 100}), (point{100, 50}));
}

}  // namespace
}  // namespace kelo::wixel
