/*
 * Checks a colour picker from its conversions up to its saved layout. The pure functions come
 * first: RGB to HSV and back, the disc and bar positions, and the map from a point to a numbered
 * area. The picker tests then feed it press, drag and release records, where the area under the
 * press decides what the gesture changes. Resulting events are queued in the interface until
 * take_events() flushes them.
 */
#include "kelo/gl/ui/wixel/color_picker.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

// No callback is installed by the fixture itself; a test that expects events has to set one on its
// picker before sending input.
class color_picker_test : public test::wixel_fixture {
protected:
    std::vector<event> events_;
    // Uses one point for both the local and the interface position, as if the picker stood at the
    // origin.
    static mouse_state record(std::int32_t state, point local)
    {
        mouse_state m;
        m.state = state;
        m.local_position = local;
        m.position = local;
        return m;
    }
    std::vector<event> take_events()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
};

// Hue is a fraction of a full turn, so green is 1/3 and blue 2/3. Greys have no hue and carry the
// marker -1/360 instead.
TEST(color_conversion, rgb_and_hsv_tables)
{
    struct case_ {
        rgba rgb;
        hsv expected;
    };
    const case_ cases[] = {{{1, 0, 0, 1}, {0, 1, 1}},           {{0, 1, 0, 1}, {1.0 / 3, 1, 1}},
                           {{0, 0, 1, 1}, {2.0 / 3, 1, 1}},     {{1, 1, 1, 1}, {-1.0 / 360, 0, 1}},
                           {{0, 0, 0, 1}, {-1.0 / 360, 0, 0}},  {{0, 1, 1, 1}, {0.5, 1, 1}},
                           {{0.5, 0.501, 0, 1}, {0.0, 1, 0.501}}};
    for (const auto& c : cases) {
        const hsv out = color_picker::rgb_to_hsv(c.rgb[0], c.rgb[1], c.rgb[2]);
        EXPECT_NEAR(out.saturation, c.expected.saturation, 1e-9) << c.rgb[0] << c.rgb[1] << c.rgb[2];
        EXPECT_NEAR(out.value, c.expected.value, 1e-9);
        // The hue in this row of the table is not used. With green 0.501, blue 0 and a spread of
        // 0.501 the red branch gives 1, that is 60 degrees or 1/6 of a turn.
        if (c.rgb[0] == 0.5)  // equal on 8 bits: the red branch, (g - b) / d
            EXPECT_NEAR(out.hue, (0.501 / 0.501) * 60.0 / 360.0, 1e-9);
        else
            EXPECT_NEAR(out.hue, c.expected.hue, 1e-9);
    }
    struct back_case {
        hsv in;
        rgba rgb;
    };
    // Hue 1.0 wraps round to red, and with saturation 0 the hue has no effect, so {0.3, 0, 0.4} is
    // a plain 0.4 grey.
    const back_case back[] = {{{0, 1, 1}, {1, 0, 0, 1}},       {{0.5, 1, 1}, {0, 1, 1, 1}},
                              {{0.3, 0, 0.4}, {0.4, 0.4, 0.4, 1}}, {{1.0, 1, 1}, {1, 0, 0, 1}},
                              {{1.0 / 6, 1, 0.5}, {0.5, 0.5, 0, 1}}};
    for (const auto& c : back) {
        const rgba out = color_picker::hsv_to_rgb(c.in.hue, c.in.saturation, c.in.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.rgb[i], 1e-9) << c.in.hue << " component " << i;
    }
}

TEST(color_conversion, outputs_stay_within_zero_and_one)
{
    // The grey hue marker with full saturation: green would come out below 0.
    const rgba c = color_picker::hsv_to_rgb(-1.0 / 360, 1.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(c[i], 0.0);
        EXPECT_LE(c[i], 1.0);
    }
    // A hue this large does not fit an integer, so it must be reduced before a colour sector is
    // chosen from it.
    const rgba huge_hue = color_picker::hsv_to_rgb(1e300, 1.0, 1.0);
    EXPECT_GE(huge_hue[1], 0.0);
    const rgba bright = color_picker::hsv_to_rgb(0.2, 1.0, 7.0);
    EXPECT_LE(bright[0], 1.0);
    // Comparisons with NaN are false, so an ordinary clamp can let it through; the conversion has
    // to turn it into 0.
    const rgba nan_value = color_picker::hsv_to_rgb(0.2, 0.0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan_value[0], 0.0);
    EXPECT_EQ(color_picker::get_palette_color(12), black);
    EXPECT_EQ(color_picker::get_palette_color(3), (rgba{0, 1, 1, 1}));
}

// Offsets run from the disc's centre with y pointing down. Saturation is distance over radius, so
// 30 of 60 gives 0.5 and 80 of 60 is held at 1; radius 0 gives 0 instead of a division by zero.
// The bars are held to 0 and 1 in the same way, and 35 and 105 are the middles of the left and
// right bars at width 140.
TEST(color_picker_math, disc_and_bars)
{
    EXPECT_NEAR(disc_pick(0, 30, 60).hue, 0.0, 1e-12);    // below the centre: red
    EXPECT_NEAR(disc_pick(0, -30, 60).hue, 0.5, 1e-12);   // above: cyan
    EXPECT_NEAR(disc_pick(-30, 0, 60).hue, 0.25, 1e-12);  // left
    EXPECT_EQ(disc_pick(80, 0, 60).saturation, 1.0);
    EXPECT_NEAR(disc_pick(30, 0, 60).saturation, 0.5, 1e-12);
    EXPECT_EQ(disc_pick(0, 0, 0).saturation, 0.0);
    EXPECT_EQ(bar_pick(-500, 140, false).value(), 0.0);
    EXPECT_EQ(bar_pick(500, 140, false).value(), 1.0);
    EXPECT_NEAR(bar_pick(35, 140, false).value(), 0.5, 1e-6);
    EXPECT_NEAR(bar_pick(105, 140, true).value(), 0.5, 1e-6);
    EXPECT_FALSE(bar_pick(10, 40, false).has_value());  // B = 0: no bars
}

TEST(color_picker_math, press_areas)
{
    struct case_ {
        std::int32_t x, y;
        bool extended;
        std::int32_t area;
    };
    // W 140: R 60, Y0 190, S 11.
    const case_ cases[] = {{70, 100, true, 1},  {12, 42, true, 1},   {70, 186, true, 2},  {70, 186, false, 2},
                           {30, 195, true, 3},  {30, 225, true, 4},  {30, 255, true, 5},  {100, 195, true, 6},
                           {100, 255, true, 8}, {30, 195, false, 0}, {12, 284, true, 9},  {35, 284, true, 10},
                           {12, 305, true, 15}, {120, 310, true, 20}, {5, 5, true, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(picker_area_at(c.x, c.y, 140, c.extended), c.area) << c.x << "," << c.y;
}

TEST_F(color_picker_test, new_picker_is_white_and_extended)
{
    color_picker p("", invalid_id);
    EXPECT_EQ(p.size(), (extent{140, 320}));
    EXPECT_EQ(p.get_color(), white);
    EXPECT_NEAR(p.get_hsv().hue, -1.0 / 360, 1e-12);
    EXPECT_EQ(p.get_hsv().value, 1.0);
    EXPECT_TRUE(p.is_extended());
    EXPECT_EQ(p.type(), 18);
}

// A press on the first bar holds that bar for the whole gesture, so the drag to x -400 still sets
// red and is held at 0. Events carry the caller's id and string id, not the picker's own.
TEST_F(color_picker_test, dragging_a_bar_reports_for_the_caller)
{
    color_picker p("picker", invalid_id);
    p.set_callback([this](event& e) { events_.push_back(e); });
    p.set_caller(77, "target");
    mouse_state m = record(mouse_state::pressed, {10, 195});
    p.mouse_event(m);
    EXPECT_EQ(p.get_color()[0], 0.0);
    m = record(mouse_state::dragged, {-400, 195});
    p.mouse_event(m);
    EXPECT_EQ(p.get_color()[0], 0.0);
    // At x 400 the bar would read 1, so red staying 0 proves that the release point is not used.
    m = record(mouse_state::released, {400, 195});
    p.mouse_event(m);
    EXPECT_EQ(p.get_color()[0], 0.0) << "the release point changes nothing";
    const auto events = take_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, 77);
    EXPECT_EQ(events[0].string_id, "target");
    EXPECT_EQ(events[0].type, 18);
    EXPECT_EQ(events[0].a_data, 0.0);
    EXPECT_EQ(events[0].b_data, 1.0);
    EXPECT_FALSE(events[1].b_value);
    // b_value separates the final event of a gesture from those sent while it is still going on.
    EXPECT_TRUE(events[2].b_value);
}

// The swatch under the press is remembered and compared on release. Moving from {12, 284} to {35,
// 284} goes from area 9 to 10 and changes nothing, while {14, 286} is still in area 9 and gives
// red.
TEST_F(color_picker_test, palette_takes_a_colour_only_when_released_on_the_same_swatch)
{
    color_picker p("", invalid_id);
    mouse_state m = record(mouse_state::pressed, {12, 284});
    p.mouse_event(m);
    m = record(mouse_state::released, {35, 284});
    p.mouse_event(m);
    EXPECT_EQ(p.get_color(), white);
    m = record(mouse_state::pressed, {12, 284});
    p.mouse_event(m);
    m = record(mouse_state::released, {14, 286});
    p.mouse_event(m);
    EXPECT_EQ(p.get_color(), (rgba{1, 0, 0, 1}));
    EXPECT_TRUE(take_events().empty()) << "no caller, no event";
}

TEST_F(color_picker_test, toggle_switches_views_and_linked_button_follows)
{
    auto* top = new test::test_container("top", 1);
    // The linked button is found by its id through the interface, so its container has to be
    // inserted there.
    ui().insert_container(top);
    auto* button = new test::test_item("b", 9, 2);
    top->insert_item(button);
    ASSERT_TRUE(button->is_automatic_color());
    ASSERT_EQ(button->get_colors()[0], white);
    color_picker p("", invalid_id);
    const rgba chosen{0.25, 0.5, 0.75, 1.0};
    p.set_color(chosen);
    p.set_linked_button(9, "");
    mouse_state m = record(mouse_state::pressed, {70, 186});
    p.mouse_event(m);
    m = record(mouse_state::released, {70, 186});
    p.mouse_event(m);
    EXPECT_FALSE(p.is_extended());
    EXPECT_EQ(p.size(), (extent{140, 200}));
    // Taking the picker's colour turns the button's automatic colour off.
    EXPECT_FALSE(button->is_automatic_color());
    EXPECT_EQ(button->get_colors()[0], chosen);
    EXPECT_EQ(button->get_colors()[1], chosen);
    m = record(mouse_state::pressed, {70, 186});
    p.mouse_event(m);
    m = record(mouse_state::released, {70, 186});
    p.mouse_event(m);
    EXPECT_TRUE(p.is_extended());
    // Returning from the compact view gives a height of 360, while a new picker is 320 high.
    EXPECT_EQ(p.size(), (extent{140, 360}));
}

TEST_F(color_picker_test, a_picker_comes_back_through_the_layout_reader_in_the_view_it_was_saved_in)
{
    widget top("", 1, true, false, true, point{0, 0});
    // Both pickers start extended; a click on the toggle makes the first one compact, so the saved
    // text holds one of each view.
    auto* compact = new color_picker("", 5);
    auto* extended = new color_picker("", 6);
    top.insert_item(compact);
    top.insert_item(extended);
    mouse_state m = record(mouse_state::pressed, {70, 186});
    compact->mouse_event(m);
    m = record(mouse_state::released, {70, 186});
    compact->mouse_event(m);
    ASSERT_FALSE(compact->is_extended());
    std::stringstream text;
    top.save(text);

    widget back("", invalid_id, true, false, true, point{0, 0});
    back.load(text);
    ASSERT_EQ(back.child_count(), 2u);
    const auto* read_compact = dynamic_cast<const color_picker*>(back.get_children()[0]);
    const auto* read_extended = dynamic_cast<const color_picker*>(back.get_children()[1]);
    ASSERT_TRUE(read_compact && read_extended);
    EXPECT_FALSE(read_compact->is_extended());
    EXPECT_EQ(read_compact->size(), (extent{140, 200}));
    EXPECT_TRUE(read_extended->is_extended());
    // This picker was never toggled, so it comes back with its first height of 320.
    EXPECT_EQ(read_extended->size(), (extent{140, 320}));
}

TEST_F(color_picker_test, layout_block_round_trips_the_ids)
{
    color_picker p("", invalid_id);
    p.set_caller(5, "caller id");
    p.set_linked_button(6, "button");
    std::stringstream out;
    p.save(out);
    color_picker back("", invalid_id);
    back.load(out);
    std::stringstream again;
    back.save(again);
    // Comparing the text of a second save covers the caller and linked button ids without reading
    // them one by one.
    EXPECT_EQ(again.str(), out.str());
}

}  // namespace
}  // namespace kelo::wixel
