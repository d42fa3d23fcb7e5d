#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelo::wixel {
namespace {

using interface_view_test = test::wixel_fixture;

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
}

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
