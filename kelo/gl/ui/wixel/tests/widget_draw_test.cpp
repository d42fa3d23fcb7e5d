// Buttons and toggles drawn under Xvfb with the generated skin: each state
// shows its own tint.
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kelo::wixel {
namespace {

using pixel_rgba = kelo::test::rgba;
using access = wixel_interface::state_access;
using draw_access = wixel_interface::draw_access;

// Wide enough for three 60 by 24 items side by side at x 10, 80 and 150, the last ending at 210.
// The window, the ui and the top widget all take this size, and expect_near uses the height to
// flip y, so they have to agree.
constexpr int widget_screen_w = 240;
constexpr int widget_screen_h = 120;

// Expected colour of a skin tint under a per-channel factor. Adding 0.5 before the cast rounds to
// nearest, and the clamp mirrors a channel that saturates: 100 at 0.5372 is 53.72 and becomes 54,
// while 230 at 1.2 is 276 and becomes 255.
pixel_rgba times(const skin_colour& c, double kr, double kg, double kb)
{
    const auto f = [](double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); };
    return {f(c.r * kr), f(c.g * kg), f(c.b * kb), 255};
}

pixel_rgba times(const skin_colour& c, double k)
{
    return times(c, k, k, k);
}

class widget_draw_test : public test::wixel_fixture {
protected:
    // Without a ready window this returns early and top_ stays null, so a test has to go through
    // KELO_REQUIRE_GL_WINDOW before it calls place.
    void SetUp() override
    {
        test::wixel_fixture::SetUp();
        if (!window_.ready())
            return;
        std::string error;
        ASSERT_TRUE(write_skin(skin_folder_.path(), error)) << error;
        ui().initialize(skin_folder_.path());
        // Tile sizes from the generated skin itself.
        ui().set_skin_tile_lookup(nullptr);
        draw_access::set_screen_size(ui(), widget_screen_w, widget_screen_h);
        top_ = new widget("", 1, true, false, true, {0, 0});
        top_->set_size(widget_screen_w, widget_screen_h);
        access::top_containers(ui()).push_back(top_);
    }
    // The textures are dropped here because window_ is a member and is still alive at this point.
    // The ready check keeps texture calls away when there was no window.
    void TearDown() override
    {
        test::wixel_fixture::TearDown();
        if (window_.ready()) {
            gl::tex_manager::instance()->clear();
            gl::tex_manager::instance()->update();
        }
    }

    // Sizes and positions the item, then hands it to top_. The cast to item* picks the overload
    // that takes the very item rather than a copy, so the returned pointer is the one being drawn
    // and later calls on it show up in render.
    template <class T>
    T* place(T* it, point at, extent size)
    {
        it->set_size(size);
        it->set_position(at.x, at.y);
        top_->insert_item(static_cast<item*>(it));
        return it;
    }
    // Draws one whole frame on a cleared canvas, so nothing from an earlier render in the same
    // test remains. glFinish waits until the drawing is complete before pixels are read.
    void render()
    {
        kelo::test::prepare_canvas(widget_screen_w, widget_screen_h);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ui().draw();
        glFinish();
    }
    // Takes p in ui coordinates, with y growing downwards, while the pixels are read from the
    // bottom row up: y 28 becomes 120 - 1 - 28 = 91. Alpha is copied from the actual pixel, so
    // just red, green and blue are compared.
    void expect_near(point p, pixel_rgba expected, const char* what, int tolerance = 5)
    {
        pixel_rgba actual = kelo::test::read_pixel(p.x, widget_screen_h - 1 - p.y);
        expected.a = actual.a;
        EXPECT_TRUE(kelo::test::near_colour(actual, expected, tolerance))
            << what << " at (" << p.x << ", " << p.y << "): " << actual << ", expected " << expected;
    }

    kelo::test::gl_test_window window_{widget_screen_w, widget_screen_h};
    kelo::test::temp_folder skin_folder_;
    widget* top_ = nullptr;
};

TEST_F(widget_draw_test, a_button_shows_the_tint_of_each_state)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Below the light top third of the button image: the flat tint.
    const skin_colour free = get_skin_state_tint(1);
    const skin_colour hover = get_skin_state_tint(2);
    const skin_colour selected = get_skin_state_tint(3);
    button* idle = place(new button("", 11), {10, 10}, {60, 24});
    button* hovered = place(new button("", 12), {80, 10}, {60, 24});
    button* pressed = place(new button("", 13), {150, 10}, {60, 24});
    hovered->mouse_on({5, 5});
    mouse_state m;
    m.state = mouse_state::pressed;
    // This button gets the press without a mouse_on, so its expected colour carries no 1.2 hover
    // factor.
    pressed->mouse_event(m);
    render();
    expect_near({40, 28}, times(free, 1.0), "free");
    expect_near({110, 28}, times(hover, 1.2), "hover, brighter");
    // Pressed: the selected image upside down (its flat part on top),
    // modulated by the selection red.
    expect_near({180, 16}, times(selected, 0.5372, 0.2313, 0.2313), "pressed");
    // A quarter of the way from the selected tint to white, in integer steps: a channel of 100
    // gives 100 + 155 / 4 = 138. The slightly wider tolerance below leaves room for that rounding.
    const skin_colour light = {static_cast<std::uint8_t>(selected.r + (255 - selected.r) / 4),
                               static_cast<std::uint8_t>(selected.g + (255 - selected.g) / 4),
                               static_cast<std::uint8_t>(selected.b + (255 - selected.b) / 4)};
    expect_near({180, 30}, times(light, 0.5372, 0.2313, 0.2313), "pressed, light band at the bottom", 6);
    // Outside the buttons nothing is drawn.
    expect_near({40, 60}, {0, 0, 0, 255}, "background");
    (void)idle;
}

TEST_F(widget_draw_test, a_textured_toggle_shows_the_tint_of_each_state)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    toggle* off = place(new toggle("", 21, false), {10, 10}, {60, 24});
    toggle* hovered = place(new toggle("", 22, false), {80, 10}, {60, 24});
    toggle* on = place(new toggle("", 23, true), {150, 10}, {60, 24});
    // place has already sized the toggles before the look changes, so the size is given again with
    // look 1 in force.
    for (toggle* t : {off, hovered, on}) {
        t->set_look(1);
        t->set_size(60, 24);
    }
    hovered->mouse_on({5, 5});
    render();
    expect_near({40, 28}, times(get_skin_state_tint(1), 1.0), "off");
    expect_near({110, 28}, times(get_skin_state_tint(2), 1.2), "hover");
    // Unlike a pressed button, a toggle that is on shows the selected tint unmodulated, hence the
    // factor 1.0.
    expect_near({180, 28}, times(get_skin_state_tint(3), 1.0), "on");
}

TEST_F(widget_draw_test, a_framed_toggle_fills_by_value_and_lightens_on_hover)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Set before the render so that the "on" toggle has a known colour: at 0.4 its fill is 255 *
    // 0.4 = 102, 127.5 * 0.4 = 51 and 0. No set_look is called here, since the framed look is the
    // one a new toggle has.
    draw_access::visual_color_1(ui()) = {1.0, 0.5, 0.0, 1.0};
    toggle* off = place(new toggle("", 21, false), {10, 50}, {60, 24});
    toggle* on = place(new toggle("", 22, true), {80, 50}, {60, 24});
    toggle* hovered = place(new toggle("", 23, false), {150, 50}, {60, 24});
    hovered->mouse_on({5, 5});
    render();
    expect_near({40, 62}, {41, 41, 41, 255}, "off: dark grey");
    expect_near({110, 62}, {102, 51, 0, 255}, "on: visual colour at 0.4");
    // A quarter of white over the dark grey 41 gives 41 * 0.75 + 255 * 0.25 = 94.5, so 95.
    expect_near({180, 62}, {95, 95, 95, 255}, "hovered: a quarter of white over it");
    // The frame: darker grey when off, the visual colours when on.
    expect_near({10, 62}, {26, 26, 26, 255}, "off frame");
    expect_near({80, 62}, {255, 128, 0, 255}, "on frame", 8);
    (void)off;
    (void)on;
}

TEST_F(widget_draw_test, a_button_uncovered_under_a_still_pointer_is_drawn_lit_in_the_next_frame)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    place(new button("", 12), {80, 10}, {60, 24});
    // A drop-down over the button, the pointer resting on it.
    auto cover = std::make_unique<widget>("", 2, true, false, true, point{70, 0});
    // The cover spans x 70 to 170 and y 0 to 60, which hides the whole button at 80 to 140 by 10
    // to 34. The pointer at (110, 28) is inside both.
    cover->set_size(100, 60);
    ui().set_popup(cover.get());
    ui().update_mouse(110, 28);
    render();
    ui().keyboard_event(vk::escape, 1);
    ui().keyboard_event(vk::escape, 3);
    ASSERT_FALSE(cover->visible());
    // No mouse update comes between the two frames. The button can be lit here just because the ui
    // looks again at what lies under the resting pointer once the popup has closed.
    render();
    expect_near({110, 28}, times(get_skin_state_tint(2), 1.2), "hover, brighter");
}

}  // namespace
}  // namespace kelo::wixel
