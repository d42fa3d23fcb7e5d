/*
 * Exercises widget_gl by direct calls, with no drawing involved. Mouse input goes in through
 * mouse_event, waits in the ui as an event and reaches the widget's callback when throw_all_events
 * runs. Cursor changes are read back from the fixture's platform_, which records each shape it is
 * given. The remaining tests send the widget through its text block and build one from the layout
 * reader's table of tags.
 */
#include "kelo/gl/ui/wixel/widget_gl.h"

#include "kelo/gl/ui/wixel/item_factory.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using widget_gl_test = test::wixel_fixture;

// Despite the name it builds any mouse state, not just a press; the other fields keep their
// defaults.
mouse_state mouse_press(std::int32_t state, std::int32_t button)
{
    mouse_state m;
    m.state = state;
    m.button = button;
    return m;
}

TEST_F(widget_gl_test, a_new_widget_is_320_by_240_with_the_bar_taken_off_its_viewport)
{
    widget_gl plain("", 1, true, false, false, {0, 0});
    EXPECT_EQ(plain.type(), 17);
    EXPECT_EQ(plain.size(), (extent{320, 240}));
    EXPECT_EQ(plain.get_edge_margin(), 0);
    EXPECT_EQ(plain.viewport(), (extent{320, 240}));
    EXPECT_EQ(plain.min_size(), (extent{0, 16}));

    // The fourth argument turns the title bar on. The outer size stays 320 by 240 and just the
    // viewport loses the 16 rows, leaving 224.
    widget_gl titled("View", 2, true, true, false, {0, 0});
    EXPECT_EQ(titled.viewport(), (extent{320, 240 - 16}));
    // "View" is 4 x 7 pixels wide: bar 28 + 40; hot spot 16 under a 16 bar.
    EXPECT_EQ(titled.min_size(), (extent{68, 32}));
}

TEST_F(widget_gl_test, left_presses_and_double_clicks_become_its_events_other_buttons_do_not)
{
    widget_gl w("gl", 5, true, false, false, {0, 0});
    std::vector<event> seen;
    w.set_callback([&](event& e) { seen.push_back(e); });
    struct case_ {
        std::int32_t state, button;
        bool taken;
        std::int32_t kind;  // -1: no event
    };
    const case_ cases[] = {
        {mouse_state::pressed, 0, true, 1},   {mouse_state::double_click, 0, true, 5},
        {mouse_state::pressed, 2, false, -1}, {mouse_state::released, 0, false, -1},
        {mouse_state::dragged, 0, false, -1},
    };
    for (const auto& c : cases) {
        seen.clear();
        auto m = mouse_press(c.state, c.button);
        EXPECT_EQ(w.mouse_event(m), c.taken) << c.state << " " << c.button;
        // The callback does not run inside mouse_event, so the queue has to be emptied before seen
        // is checked. That also keeps one case's event from turning up in the next.
        ui().throw_all_events();
        if (c.kind < 0) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].event_type, c.kind);
            EXPECT_EQ(seen[0].type, 17);
            EXPECT_EQ(seen[0].id, 5);
        }
    }
}

TEST_F(widget_gl_test, leaving_puts_the_arrow_back_twice_after_another_cursor)
{
    widget_gl w("gl", 5, true, false, false, {0, 0});
    w.mouse_on({1, 1});
    w.mouse_out();
    EXPECT_FALSE(w.is_hovered());
    EXPECT_EQ(platform_.cursor_shapes, (std::vector<int>{32512}));
    platform_.cursor_shapes.clear();
    // The list was cleared before this call and ends with two arrows and no 32513, so set_cursor
    // itself sends nothing to the platform here; it changes what the next mouse_out does.
    w.set_cursor(32513);
    w.mouse_out();
    EXPECT_EQ(platform_.cursor_shapes, (std::vector<int>{32512, 32512}));
}

TEST_F(widget_gl_test, its_block_round_trips_and_a_foreign_block_is_left_alone)
{
    widget_gl w("gl", 5, true, false, false, {0, 0});
    w.set_size(200, 100);
    std::stringstream out;
    w.save(out);
    // rfind with position 0 can match only at the start, so this checks the opening tags and
    // leaves the rest of the block free.
    EXPECT_EQ(out.str().rfind("<widget_gl>\n<container_widget> <container>", 0), 0u);
    // Built with another id and size, so the values compared below can come only from the block.
    widget_gl back("", invalid_id, true, true, false, {0, 0});
    back.load(out);
    EXPECT_EQ(back.size(), (extent{200, 100}));
    EXPECT_EQ(back.get_id(), 5);

    std::istringstream other("<widget> x </widget>");
    back.load(other);
    std::string first;
    // The tag is still the next word, so load gives back what it read when the block is not its
    // own, and another reader can take it.
    other >> first;
    EXPECT_EQ(first, "<widget>");
}

TEST_F(widget_gl_test, the_layout_reader_makes_one_for_its_tag)
{
    const auto makers = builtin_item_makers();
    const auto found = makers.find("<widget_gl>");
    // Stops the test before an end iterator would be dereferenced.
    ASSERT_NE(found, makers.end());
    auto made = found->second();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type(), 17);
    EXPECT_TRUE(static_cast<widget_gl&>(*made).is_bar_visible());
    EXPECT_FALSE(static_cast<widget_gl&>(*made).is_fixed());
}

}  // namespace
}  // namespace kelo::wixel
