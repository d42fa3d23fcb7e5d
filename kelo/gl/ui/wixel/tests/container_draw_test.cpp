// Frames drawn on a GL window and read back: a few pixels per look.
#include "kelo/gl/cg/fragment_program.h"
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/tests/support/combined_wixel_program.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tests/support/pixel_target.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/picture.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using pixel_rgba = kelo::test::rgba;
using test::test_container;
using access = wixel_interface::state_access;
using draw_access = wixel_interface::draw_access;

// The window's size in pixels. at() needs the height to turn UI rows into GL rows, and the probes
// below are chosen to fit inside it.
constexpr int container_screen_w = 200;
constexpr int container_screen_h = 150;

// An item that paints its whole rectangle white at the alpha it is given.
class filled_item : public item {
public:
    filled_item() : item("", invalid_id) {}
    std::int32_t type() const override { return 100; }
    void on_draw(const point& origin, float alpha) override
    {
        // Vertex colouring takes the colour from the vertices, so the rectangle needs no texture
        // and no skin picture.
        wixel_interface::current()->set_colors_gl(gl::cg::colorize_mode::vertex, alpha, 1.0f, false);
        // Drawing starts at the origin handed in; the item's own position is not added here.
        gl::engine::instance()->draw_rect(static_cast<float>(origin.x), static_cast<float>(origin.y),
                                          static_cast<float>(size_.width), static_cast<float>(size_.height));
    }
};

// A container whose drawing flags the test sets.
class drawn_container : public test_container {
public:
    // The two using lines below open these members to the tests, which set them directly to get a
    // look: moving_ for a window being moved, without any mouse events, and skin_type_ for the
    // shape of the background.
    drawn_container(const std::string& name, bool bar) : test_container(name, invalid_id, 101, bar) {}
    using container::moving_;
    using item::skin_type_;
};

class container_draw_test : public test::gl_draw_fixture<container_screen_w, container_screen_h> {
protected:
    // Adds a window at the end of the interface's list, which makes it the front one. Tests that
    // need a window drawn as a back window therefore add a small "front" one after it, away from
    // the pixels they probe.
    drawn_container* add_top(const std::string& name, point at, extent size, bool bar = false)
    {
        auto* top = new drawn_container(name, bar);
        top->set_placement(0);
        top->set_position(at.x, at.y);
        top->set_size(size);
        access::top_containers(ui()).push_back(top);
        return top;
    }
    // Puts a white child into c. The position is relative to the container, not to the screen.
    filled_item* fill(container& c, point at, extent size)
    {
        auto* child = new filled_item();
        child->set_placement(0);
        child->set_position(at.x, at.y);
        child->set_size(size);
        c.insert_item(child);
        return child;
    }
    // A pixel in UI coordinates, top left first.
    pixel_rgba at(int x, int y) { return kelo::test::read_pixel(x, container_screen_h - 1 - y); }
    // Colours only: the window's alpha channel is not shown.
    void expect_near(point p, pixel_rgba expected, int tolerance = 4)
    {
        const pixel_rgba actual = at(p.x, p.y);
        expected.a = actual.a;
        EXPECT_TRUE(kelo::test::near_colour(actual, expected, tolerance))
            << "at (" << p.x << ", " << p.y << "): " << actual << ", expected " << expected;
    }
};

constexpr pixel_rgba black_pixel{0, 0, 0, 255};
constexpr pixel_rgba white_pixel{255, 255, 255, 255};

TEST_F(container_draw_test, the_front_window_has_its_background_and_a_frame)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Red and green differ and blue is 0, so a wrong channel order would show in the pixels below.
    draw_access::visual_color_1(ui()) = {1.0, 0.5, 0.0, 1.0};
    drawn_container* top = add_top("top", {20, 20}, {100, 80});
    top->set_draw_background(true);
    top->set_automatic_color(true);
    render();
    // The tint times 0.1, and the frame in the tint at half alpha over it.
    expect_near({60, 60}, {26, 13, 0, 255});
    // Half tint over a tenth of the tint gives 0.5 + 0.5 * 0.1 = 0.55 of it: 255 * 0.55 is about
    // 140 for red, and half of that, 70, for green.
    expect_near({20, 60}, {140, 70, 0, 255});
    // The window covers x 20 to 119 and y 20 to 99, so 119 and 99 are its last column and row.
    expect_near({119, 60}, {140, 70, 0, 255});
    expect_near({60, 20}, {140, 70, 0, 255});
    expect_near({60, 99}, {140, 70, 0, 255});
    expect_near({10, 10}, black_pixel);
    expect_near({121, 60}, black_pixel);
    EXPECT_EQ(top->get_last_drawn_frame(), ui().get_frame_counter());
}

TEST_F(container_draw_test, the_front_title_bar_runs_from_one_visual_colour_to_the_other)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    draw_access::visual_color_1(ui()) = {1.0, 0.0, 0.0, 1.0};
    draw_access::visual_color_2(ui()) = {0.0, 0.0, 1.0, 1.0};
    add_top("", {20, 20}, {100, 80}, true);
    render();
    // Each end in its colour times 0.8.
    expect_near({22, 28}, {199, 0, 5, 255}, 8);
    expect_near({117, 28}, {5, 0, 199, 255}, 8);
    expect_near({70, 28}, {102, 0, 102, 255}, 8);
}

TEST_F(container_draw_test, a_back_window_bar_shows_the_skin_tint_of_its_state)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    drawn_container* still = add_top("", {10, 10}, {80, 50}, true);
    drawn_container* moving = add_top("", {100, 10}, {80, 50}, true);
    // Set by hand, this alone selects the other bar picture; the two windows are otherwise alike
    // except for their place.
    moving->moving_ = true;
    add_top("front", {10, 100}, {30, 30});
    render();
    // The bar picture of the state, modulated by the bar brightness of a
    // window without parent, which both the colour and the program apply.
    struct case_ {
        const drawn_container* window;
        const char* file;
    };
    for (const case_ c :
         {case_{still, "widget_bar_rectangle_free.png"}, case_{moving, "widget_bar_rectangle_selected.png"}}) {
        SCOPED_TRACE(c.file);
        const skin_canvas picture = paint_skin_image(c.file);
        // The picture is sampled at 3/32 of its height, and the screen 3 pixels below the window's
        // top edge, so both lie in the same upper part of the bar.
        const skin_colour texel = picture.get(picture.width() / 2, picture.height() * 3 / 32);
        // Squared because the brightness is applied twice, about 0.235 in all: a texel value of
        // 200 is expected as 47. The added 0.5 below rounds to the nearest whole number.
        const double scale = 0.485 * 0.485;
        const pixel_rgba expected{static_cast<int>(texel.r * scale + 0.5), static_cast<int>(texel.g * scale + 0.5),
                            static_cast<int>(texel.b * scale + 0.5), 255};
        expect_near({c.window->position().x + 40, c.window->position().y + 3}, expected, 4);
    }
    // The two states differ.
    EXPECT_FALSE(kelo::test::near_colour(at(still->position().x + 40, 13), at(moving->position().x + 40, 13), 8));
}

TEST_F(container_draw_test, a_rounded_background_leaves_its_corners_clear)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    drawn_container* round = add_top("", {20, 20}, {100, 80});
    // The skin type that gives the background rounded corners.
    round->skin_type_ = 207;
    round->set_draw_background(true);
    add_top("front", {150, 120}, {10, 10});
    render();
    // Radius 15 for a width of 100; a window in the back is grey.
    const pixel_rgba grey{26, 26, 26, 255};
    // The corner's circle has its centre at (35, 35). The middle of pixel (22, 22) is 12.5 away on
    // both axes, 17.7 in all, which is outside radius 15.
    expect_near({22, 22}, black_pixel);
    expect_near({117, 22}, black_pixel);
    expect_near({22, 97}, black_pixel);
    expect_near({117, 97}, black_pixel);
    // The middle of this pixel is 9.5 away on both axes, 13.4 in all, so it lies inside the curve
    // and is filled. The next two probes show that the straight edges are filled right up to the
    // border.
    expect_near({25, 25}, grey);
    expect_near({70, 21}, grey);
    expect_near({21, 60}, grey);
    expect_near({70, 60}, grey);
}

TEST_F(container_draw_test, children_are_clipped_inside_the_edge)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    struct case_ {
        std::int32_t margin;
        int inset;  // how far inside the edge the children start
    };
    // A margin of 2 moves the children in by 1 pixel, and a margin of 0 lets them reach the
    // window's edge.
    for (const case_ c : {case_{2, 1}, case_{0, 0}}) {
        SCOPED_TRACE(c.margin);
        // Each case starts from an empty list; the windows of the previous one were deleted at the
        // end of its pass.
        access::top_containers(ui()).clear();
        drawn_container* box = add_top("", {20, 20}, {100, 80});
        box->set_edge_margin(c.margin);
        // The child overflows on purpose: no scroll bars over the edges probed here.
        box->set_scroll_modes(container::scroll_never, container::scroll_never);
        // The child reaches past the window on all four sides, so the limits seen below come from
        // clipping and not from the child's own size.
        fill(*box, {-10, -10}, {200, 200});
        add_top("front", {150, 120}, {10, 10});
        render();
        // First and last white pixel on each axis: 21 to 118 across for an inset of 1, 20 to 119
        // for 0. The probes check that pixel and its black neighbour just outside.
        const int left = 20 + c.inset;
        const int top = 20 + c.inset;
        const int right = 119 - c.inset;
        const int bottom = 99 - c.inset;
        expect_near({left, top}, white_pixel);
        expect_near({right, bottom}, white_pixel);
        expect_near({left - 1, 60}, black_pixel);
        expect_near({60, top - 1}, black_pixel);
        expect_near({right + 1, 60}, black_pixel);
        expect_near({60, bottom + 1}, black_pixel);
        // Runs over a copy of the list, so the loop holds even if a destructor changes the
        // interface's own list. This c hides the case of the outer loop.
        for (container* c : std::vector<container*>(ui().get_top_containers()))
            delete c;
    }
}

TEST_F(container_draw_test, a_shown_window_fades_in_with_the_clock)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    drawn_container* box = add_top("", {20, 20}, {100, 80});
    // With no margin the child fills the window up to its edge, so the probed pixel shows the
    // child's alpha alone over black.
    box->set_edge_margin(0);
    fill(*box, {0, 0}, {100, 80});
    add_top("front", {150, 120}, {10, 10});
    // Hiding first makes the show() that follows a real change of state, which starts the fade.
    box->hide();
    box->show();
    struct case_ {
        std::uint64_t after_ms;
        int grey;
    };
    const std::uint64_t shown_at = platform_.now_ms;
    // Half of the 300 ms gives half of white, 127.5 rounded to 128; at 300 ms the window is fully
    // shown.
    for (const case_ c : {case_{150, 128}, case_{300, 255}}) {
        // The test sets the platform's clock itself, so the fade is checked at exact moments
        // without waiting.
        platform_.now_ms = shown_at + c.after_ms;
        render();
        SCOPED_TRACE(c.after_ms);
        expect_near({70, 60}, {c.grey, c.grey, c.grey, 255}, 6);
    }
}

TEST_F(container_draw_test, without_skin_the_ui_draws_plainer_and_warns_once_per_image)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    kelo::test::temp_folder empty;
    // Two ways to have no skin: a folder that exists but is empty, and one that does not exist.
    for (const std::string& folder : {empty.path(), empty / "missing"}) {
        SCOPED_TRACE(folder);
        kelo::test::log_capture log;
        // Skin names are shared by the process, so they are reset here; otherwise names left by an
        // earlier initialize() could still be in use during this pass.
        skin_names::process() = skin_names();
        ui().initialize(folder);
        access::top_containers(ui()).clear();
        drawn_container* back = add_top("", {10, 10}, {80, 50}, true);
        back->set_draw_background(true);
        add_top("front", {10, 100}, {30, 30});
        render();
        render();
        // Two frames were drawn but one warning is expected, so a missing picture must not fill
        // the log frame after frame. The capture is made anew in each pass, so the count starts at
        // 0 for both folders.
        EXPECT_EQ(log.count_containing("Could not find texture for skin : 7 "), 1);
        // The bar has no picture; the background below its middle is there.
        expect_near({50, 12}, black_pixel);
        expect_near({50, 40}, {26, 26, 26, 255});
        for (container* c : std::vector<container*>(ui().get_top_containers()))
            delete c;
    }
}

TEST_F(container_draw_test, programs_follow_the_texture_kind_and_serve_the_font_layer)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    ASSERT_TRUE(ui().programs_valid());
    gl::texture_rect rectangle(false);
    rectangle.allocate(4, 4, GL_RGBA8);
    gl::texture_2d plain(false);
    plain.allocate(4, 4, GL_RGBA8);
    struct case_ {
        const gl::texture* texture;
        int mode;
    };
    // The texture's kind decides the mode: 1 for a rectangle texture, 2 for a 2D one, 0 for none.
    // The rectangle comes again at the end to show that a program can be enabled after the null
    // texture has switched programs off.
    for (const case_ c : {case_{&rectangle, 1}, case_{&plain, 2}, case_{nullptr, 0}, case_{&rectangle, 1}}) {
        ui().enable_fragment_program(c.texture);
        EXPECT_EQ(ui().get_fragment_mode(), c.mode);
    }
    // The font layer switches to distance-field text and back through the interface.
    ui().enable_fragment_program(2);
    // The same interface object seen through the base class that the font layer uses, so both
    // views share one current mode.
    kelo::text_program_switch& programs = ui();
    programs.enable_fragment_program(kelo::text_program_switch::distance_field_mode);
    EXPECT_EQ(programs.get_fragment_mode(), 3);
    programs.enable_fragment_program(2);
    ui().disable_fragment_program();
    EXPECT_EQ(ui().get_fragment_mode(), 0);
    EXPECT_TRUE(KELO_GL_ASSERT());
}

// What the interface's programs draw for a quad over a small target, read
// back whole; the same drawn by the single program they were split from.
class program_choice_test : public container_draw_test {
protected:
    static constexpr int target_w = 24;
    static constexpr int target_h = 12;

    // Draws with whatever program is enabled at the time of the call, so the caller enables one
    // first. The whole target is returned, which lets two drawings be compared byte for byte.
    std::vector<std::uint8_t> draw_quad(const std::array<float, 4>& vertex, bool rectangle)
    {
        kelo::test::pixel_target target(target_w, target_h);
        EXPECT_TRUE(target.ready());
        // Rectangle textures are addressed in texels and 2D textures from 0 to 1. The 8 is the
        // side of the test textures, so a texture of another size needs another factor here.
        const float unit = rectangle ? 8.0f : 1.0f;
        // The coordinates begin at -0.1, outside the texture, so the comparison also covers what
        // is drawn beyond its edge.
        kelo::test::draw_target_quad(vertex, -0.1f * unit, 0.05f * unit, 1.1f * unit, 0.9f * unit);
        return target.read_all();
    }

    // The single program with the values the interface gives its programs.
    std::vector<std::uint8_t> draw_combined(const std::array<float, 4>& vertex, bool rectangle, float colorize,
                                            float intensity, bool ignore_global_brightness, float filter)
    {
        namespace parameter = gl::cg::wixel_parameter;
        // Built anew for each call, so no parameter from an earlier comparison can remain set.
        gl::cg::fragment_program combined;
        EXPECT_TRUE(combined.load_program(kelo::test::combined_wixel_program_source(rectangle),
                                          gl::cg::wixel_entry_point));
        combined.set_parameter(parameter::colorize, colorize);
        // Both brightness values are 1, so they must match what the interface uses in these tests;
        // a changed default there would make the pictures differ.
        combined.set_parameter(parameter::global_brightness, 1.0f);
        combined.set_parameter(parameter::color_brightness, 1.0f);
        combined.set_parameter(parameter::intensity, intensity);
        // Parameters are floats, so the flag is passed as 1 or 0.
        combined.set_parameter(parameter::ignore_global_brightness, ignore_global_brightness ? 1.0f : 0.0f);
        combined.set_parameter(parameter::sdf_filter_size, filter);
        combined.enable();
        std::vector<std::uint8_t> pixels = draw_quad(vertex, rectangle);
        combined.disable();
        return pixels;
    }
};

TEST_F(program_choice_test, every_colouring_mode_set_through_the_interface_draws_what_the_single_program_drew)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    ASSERT_TRUE(ui().programs_valid());
    // 8 x 8 texels of gradients with an alpha that crosses one half.
    std::vector<std::uint8_t> texels;
    // Texels are written row by row, four channels each. Alpha runs from 40 at (0, 0) to 40 + 84 +
    // 98 = 222 at (7, 7), and the other channels also stay within 0 to 255, so the cast to a byte
    // loses nothing.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (const int v : {x * 32, 255 - y * 30, (x * 40 + y * 70) % 256, 40 + x * 12 + y * 14})
                texels.push_back(static_cast<std::uint8_t>(v));
    const std::array<double, 4> color{0.9, 0.6, 0.3, 0.8};
    for (const bool rectangle : {false, true}) {
        const std::uint32_t texture = kelo::test::make_test_texture(rectangle, 8, 8, texels);
        // Counts on distance_field being the highest mode; one numbered above it would not be
        // tried.
        for (int mode = 0; mode <= gl::cg::colorize_mode::distance_field; ++mode)
            for (const bool ignore : {false, true}) {
                SCOPED_TRACE(std::to_string(mode) + (rectangle ? " rectangle" : " 2D") + (ignore ? " ignoring" : ""));
                const float intensity = 0.75f;
                const float alpha = 0.9f;
                ui().enable_fragment_program(rectangle ? 1 : 2);
                ui().set_colors_gl(color, mode, alpha, intensity, ignore);
                // The vertex colour the interface is expected to set: the colour times intensity
                // and its alpha times alpha, here 0.675, 0.45, 0.225 and 0.72. The quad brings its
                // own vertex colour, so it is worked out again here.
                const std::array<float, 4> vertex{static_cast<float>(intensity * color[0]),
                                                  static_cast<float>(intensity * color[1]),
                                                  static_cast<float>(intensity * color[2]),
                                                  static_cast<float>(alpha * color[3])};
                const std::vector<std::uint8_t> drawn = draw_quad(vertex, rectangle);
                // Switched off before the single program is enabled for the reference picture.
                ui().disable_fragment_program();
                // An exact match is asked for, with no tolerance. The filter size is 0 because no
                // text mode was switched on through the font layer.
                EXPECT_TRUE(drawn == draw_combined(vertex, rectangle, static_cast<float>(mode), intensity, ignore, 0));
            }
        kelo::test::delete_test_texture(texture);
    }
}

TEST_F(program_choice_test, text_drawn_through_the_font_switch_and_what_follows_it_keep_the_single_programs_pixels)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 4; ++c)
            texels.push_back(static_cast<std::uint8_t>(60 + (i % 8) * 20 + c));
    const std::uint32_t texture = kelo::test::make_test_texture(false, 8, 8, texels);
    const std::array<float, 4> vertex{0.8f, 0.7f, 0.2f, 1.0f};
    ui().enable_fragment_program(2);
    // The colouring starts as modulate, so the text below can only match if switching to the text
    // mode replaces it.
    ui().set_colors_gl(std::array<double, 4>{1, 1, 1, 1}, gl::cg::colorize_mode::modulate, 1.0f, 1.0f, false);
    kelo::text_program_switch& programs = ui();
    programs.enable_fragment_program(kelo::text_program_switch::distance_field_mode);
    const std::vector<std::uint8_t> text = draw_quad(vertex, false);
    // Back in the 2D mode the colouring stays the text's until it is set again.
    programs.enable_fragment_program(2);
    const std::vector<std::uint8_t> after = draw_quad(vertex, false);
    ui().disable_fragment_program();
    const float field = static_cast<float>(gl::cg::colorize_mode::distance_field);
    // The text mode brings a filter size of 22, unlike the 0 used for the plain modes.
    const std::vector<std::uint8_t> want = draw_combined(vertex, false, field, 1.0f, false, 22.0f);
    EXPECT_TRUE(text == want);
    EXPECT_TRUE(after == want);
    const float modulate = static_cast<float>(gl::cg::colorize_mode::modulate);
    // Shows that the two matches above mean something: with modulate colouring the same quad comes
    // out different.
    EXPECT_TRUE(text != draw_combined(vertex, false, modulate, 1.0f, false, 22.0f));
    kelo::test::delete_test_texture(texture);
}

TEST_F(container_draw_test, tile_sizes_come_from_the_skin)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // An empty lookup is set first, so the sizes below cannot come from a replacement for the
    // skin's own.
    ui().set_skin_tile_lookup({});
    EXPECT_EQ(ui().get_skin_tile_size(7, 3), (extent{64, 20}));
    EXPECT_EQ(ui().get_skin_tile_size(41, 2), (extent{16, 16}));
    // An unknown skin type gives no size at all, which a caller can tell apart from a size of
    // zero.
    EXPECT_EQ(ui().get_skin_tile_size(999, 1), std::nullopt);
    EXPECT_EQ(ui().get_skin().get_folder(), skin_folder_.path());
}

TEST_F(container_draw_test, a_box_hides_all_of_what_lies_under_its_rectangle)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Covers the whole screen, so the box lies over white wherever it is placed.
    drawn_container* view = add_top("view", {0, 0}, {container_screen_w, container_screen_h});
    filled_item* busy = fill(*view, {0, 0}, {container_screen_w, container_screen_h});
    auto* box = new message_box("Confirmation Box", "Quit ?", invalid_id, {40, 30}, false,
                                message_box_button{"Yes", 1, event(), 13},
                                message_box_button{"Cancel", 0, event(), 27}, nullptr);
    ui().popup(box, false);
    // Draws a new frame and then collects the box's pixels row by row, so pixel k lies in row k /
    // width and column k % width.
    const auto box_pixels = [&] {
        render();
        std::vector<pixel_rgba> seen;
        for (int y = box->position().y; y < box->position().y + box->height(); ++y)
            for (int x = box->position().x; x < box->position().x + box->width(); ++x)
                seen.push_back(at(x, y));
        return seen;
    };
    // The same box over a white view and over an empty one: every pixel of
    // its rectangle is its own.
    const std::vector<pixel_rgba> over_white = box_pixels();
    // Takes the white child away and leaves the view, so the second picture differs from the first
    // only in what lies beneath the box. busy is not used after this.
    view->remove_item(busy, true);
    const std::vector<pixel_rgba> over_black = box_pixels();
    // The pixels are compared by index, which makes sense only if the box kept its size between
    // the two frames.
    ASSERT_EQ(over_white.size(), over_black.size());
    // Makes sure the rectangle holds more than a title bar, so that the body is checked as well.
    ASSERT_GT(box->height(), 2 * box->bar_size().height);
    for (std::size_t k = 0; k < over_white.size(); ++k) {
        // For a box 100 wide, k = 205 is column 5 of row 2.
        const int x = box->position().x + static_cast<int>(k) % box->width();
        const int y = box->position().y + static_cast<int>(k) / box->width();
        pixel_rgba under_black = over_black[k];
        under_black.a = over_white[k].a;
        // An assertion, not an expectation, so the test stops at the first pixel that shows
        // through and does not report every one.
        ASSERT_TRUE(kelo::test::near_colour(over_white[k], under_black, 2))
            << "at (" << x << ", " << y << ") of a box " << box->width() << " x " << box->height() << " at ("
            << box->position().x << ", " << box->position().y << "): " << over_white[k] << " over white, "
            << over_black[k] << " over black";
    }
}

class screenshot_test : public container_draw_test {
protected:
    // Takes the written pictures. The tests make it the working folder, because the screenshot
    // paths are relative.
    kelo::test::temp_folder work_;
};

TEST_F(screenshot_test, each_window_is_written_at_its_size_and_put_back)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    const kelo::test::working_folder in_work(work_.path());
    // A zoom other than 1 shows that the capture does not use it: the picture must still come out
    // 90 by 70.
    draw_access::zoom(ui()) = 2.0f;
    // The slash and the blank both become underscores in the file name, which also gets one in
    // front: _Main_Panel_1.png.
    drawn_container* panel = add_top("Main/Panel 1", {30, 40}, {90, 70});
    panel->skin_type_ = 207;
    panel->set_draw_background(true);
    fill(*panel, {40, 30}, {10, 10});
    // Hidden, so it is left out of the first run with false and captured only by the run with
    // true.
    panel->hide();
    add_top("Profiling", {0, 0}, {50, 20});

    ui().render_screenshots(false);
    EXPECT_TRUE(std::filesystem::exists("screenshots/_Profiling.png"));
    EXPECT_FALSE(std::filesystem::exists("screenshots/_Main_Panel_1.png"));

    ui().render_screenshots(true);
    picture_rgba image;
    ASSERT_TRUE(picture_rgba::load_png("screenshots/_Main_Panel_1.png", image, false));
    EXPECT_EQ(image.get_width(), 90u);
    EXPECT_EQ(image.get_height(), 70u);
    const auto pixel = [&](int x, int y) {
        // Four bytes for each pixel, rows from the top: (45, 35) starts at byte (35 * 90 + 45) * 4
        // = 12780.
        const std::uint8_t* p = image.get_pixels() + (static_cast<std::size_t>(y) * image.get_width() + x) * 4;
        return pixel_rgba{p[0], p[1], p[2], p[3]};
    };
    // Rounded corners through the capture's stencil, the child drawn at scale 1.
    EXPECT_TRUE(kelo::test::near_colour(pixel(1, 1), black_pixel, 4)) << pixel(1, 1);
    EXPECT_TRUE(kelo::test::near_colour(pixel(45, 10), {26, 26, 26, 255}, 4)) << pixel(45, 10);
    // Inside the child, which covers x 40 to 49 and y 30 to 39 of the panel. The probe before it,
    // at y 10, lies above the child on bare background.
    EXPECT_TRUE(kelo::test::near_colour(pixel(45, 35), white_pixel, 4)) << pixel(45, 35);
    // Capturing a hidden window must not leave it shown or moved.
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(panel->position(), (point{30, 40}));
}

TEST_F(screenshot_test, a_window_larger_than_gl_holds_is_skipped_with_a_warning)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    const kelo::test::working_folder in_work(work_.path());
    kelo::test::log_capture log;
    drawn_container* huge = add_top("Huge", {0, 0}, {40000, 10});
    // Made by hand because the window's own method is called here, without the interface's
    // render_screenshots().
    std::filesystem::create_directory("screenshots");
    huge->render_screenshot("screenshots/");
    // Nothing may be left on disk for the skipped window, and the log has to name the file once.
    EXPECT_FALSE(std::filesystem::exists("screenshots/_Huge.png"));
    EXPECT_EQ(log.count_containing("_Huge.png skipped"), 1);
}

}  // namespace
}  // namespace kelo::wixel
