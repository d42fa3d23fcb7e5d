/*
 * Checks one row entry on its own, with no list around it: its defaults, its answers to presses,
 * releases and double clicks, the colour it resolves from row index and selection, the vertices it
 * fills and what its saved block restores. The fixture's callback copies thrown events into a
 * vector, and run() flushes the interface and hands them over. The mouse tests therefore call
 * mouse_event directly, then compare its return value, the toggle state and the events. The colour
 * tests throw no events and do without the fixture.
 */
#include "kelo/gl/ui/wixel/list_item.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/widget_look.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

// The rows under test have no parent, so one point serves as both the local and the global
// position.
mouse_state pointer_on_row(std::int32_t state, point local)
{
    mouse_state m;
    m.state = state;
    m.local_position = local;
    m.position = local;
    return m;
}

class list_item_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        test::wixel_fixture::SetUp();
        // Copies each event, because the reference is only good for the duration of the call.
        ui().set_callback([this](event& e) { events_.push_back(e); });
    }
    // Thrown events wait in the interface until throw_all_events delivers them to the callback.
    // The exchange leaves events_ empty, so a second call returns only what was thrown since the
    // first.
    std::vector<event> run()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    std::vector<event> events_;
};

TEST_F(list_item_test, is_built_as_a_left_aligned_row_that_passes_presses_on)
{
    list_item row("row", 42);
    EXPECT_EQ(row.type(), 14);
    EXPECT_EQ(row.get_id(), invalid_id);
    EXPECT_EQ(row.get_custom_id(), 42);
    EXPECT_EQ(row.get_row_index(), -1);
    EXPECT_TRUE(row.is_collapsed());
    EXPECT_TRUE(row.is_draggable());
    EXPECT_EQ(row.get_skin_type(), 123);
    EXPECT_TRUE(row.show_label());
    EXPECT_TRUE(row.is_action_on_mouse_down());
    EXPECT_TRUE(row.forwards_mouse_events());

    // The press is answered with false and the release with true, yet the toggle value stays false
    // and no event appears: a plain click on the entry selects nothing by itself.
    mouse_state m = pointer_on_row(mouse_state::pressed, {5, 5});
    EXPECT_FALSE(row.mouse_event(m));
    m = pointer_on_row(mouse_state::released, {5, 5});
    EXPECT_TRUE(row.mouse_event(m));
    EXPECT_FALSE(row.value());
    EXPECT_TRUE(run().empty());
}

TEST_F(list_item_test, a_double_click_edits_only_an_editable_row_and_reports_row_and_custom_id)
{
    list_item row("old", 42);
    row.set_row_index(3);
    // The same double click is sent twice. It is taken both times, but opens the editor only once
    // the row is editable.
    mouse_state m = pointer_on_row(mouse_state::double_click, {5, 5});
    EXPECT_TRUE(row.mouse_event(m));
    EXPECT_FALSE(row.is_editing());

    row.set_editable(true);
    EXPECT_TRUE(row.mouse_event(m));
    ASSERT_TRUE(row.is_editing());
    auto* editor = dynamic_cast<label*>(row.get_label_editor()->get_children().at(0));
    ASSERT_NE(editor, nullptr);
    // The inserted text replaces the old one whole: the event below reports "new", not "oldnew".
    editor->insert("new");
    // Key 13 ends the edit and throws the event. The row index 3 travels in id, the custom id 42
    // in caller_id, and the text before the edit in s_data.
    editor->key_event(13, 1);
    const std::vector<event> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 14);
    EXPECT_EQ(events[0].event_type, 7);
    EXPECT_EQ(events[0].id, 3);
    EXPECT_EQ(events[0].caller_id, 42);
    EXPECT_EQ(events[0].s_value, "new");
    EXPECT_EQ(events[0].s_data, "old");
}

TEST_F(list_item_test, the_extra_icon_click_leaves_the_selection_alone)
{
    // The icon's tile needs a size before the click can hit it. In a row 200 wide, x = 188 is 12
    // pixels from the right edge and lands on the icon.
    skin_tiles_[107] = {14, 14};
    list_item row("row", 42);
    row.set_size(200, 20);
    row.set_row_index(5);
    row.set_string_id("s");
    row.set_extra_icon(true, 107);
    mouse_state m = pointer_on_row(mouse_state::pressed, {188, 10});
    EXPECT_FALSE(row.mouse_event(m));
    m = pointer_on_row(mouse_state::released, {188, 10});
    EXPECT_TRUE(row.mouse_event(m));
    const std::vector<event> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 14);
    EXPECT_EQ(events[0].event_type, 0);
    EXPECT_EQ(events[0].id, 5);
    EXPECT_EQ(events[0].caller_id, 42);
    EXPECT_EQ(events[0].caller_string_id, "s");
    EXPECT_FALSE(row.value());
}

TEST(list_item_colors, rows_alternate_and_the_selection_is_red)
{
    struct case_ {
        bool selected;
        std::int32_t row;
        rgba color;
    };
    // Selection wins over the row index. Without it even rows and odd rows differ, and -1, the
    // index of an entry that is in no list, counts as odd.
    const case_ cases[] = {{false, 0, widget_look::even_row},     {false, 1, widget_look::odd_row},
                           {false, 2, widget_look::even_row},     {false, -1, widget_look::odd_row},
                           {true, 0, widget_look::selection_red}, {true, -1, widget_look::selection_red}};
    for (const case_& c : cases)
        EXPECT_EQ(row_state_color(c.selected, c.row), c.color) << c.selected << " " << c.row;
}

TEST(list_item_colors, own_colours_hold_but_a_selection_in_a_clear_colour_shows_in_the_selection_red)
{
    const rgba clear{0.0, 0.0, 0.0, 0.0};
    const rgba blue{0.0, 0.0, 1.0, 0.5};
    struct case_ {
        bool automatic;
        rgba first;
        rgba second;
        bool selected;
        rgba background;
    };
    // With the automatic colour on, own colours are ignored. With it off, the first colour is for
    // the unselected row and the second for the selected one; only a clear second colour gives way
    // to the red, while a clear first colour stays clear.
    const case_ cases[] = {
        {true, clear, clear, false, widget_look::even_row}, {true, clear, clear, true, widget_look::selection_red},
        {false, clear, clear, false, clear},                {false, clear, clear, true, widget_look::selection_red},
        {false, clear, blue, true, blue},                   {false, blue, clear, false, blue},
    };
    for (const case_& c : cases) {
        list_item row("row", 1);
        row.set_row_index(0);
        row.set_colors(c.first, c.second);
        row.set_automatic_color(c.automatic);
        row.set_value(c.selected);
        EXPECT_EQ(row.get_background_color(), c.background) << c.automatic << " " << c.selected;
    }
}

TEST_F(list_item_test, row_looks_fill_their_rectangle_in_the_state_colour)
{
    struct case_ {
        std::int32_t skin;
        float left;
    };
    // Skin 123 leaves one pixel free on both sides, so a row 100 wide is filled from 1 to 99;
    // skins 46 and 57 fill it from 0 to 100.
    for (const case_ c : {case_{123, 1.0f}, case_{46, 0.0f}, case_{57, 0.0f}}) {
        list_item row("row", 1);
        row.set_look(c.skin);
        row.set_size(100, 16);
        row.set_row_index(1);
        row.init_buffers();
        // The 0.5 passed here must come out as the alpha of the vertices.
        row.internal_update({0, 0}, 0.5f);
        // Mapping the buffer needs a non-const array, while get_vertices hands out a const one.
        auto& v = const_cast<gl::gl_vertex_array<gl::vertex_c4f_v2f>&>(row.get_vertices());
        const gl::vertex_c4f_v2f* p = v.map_buffer();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0].x, c.left) << c.skin;
        EXPECT_EQ(p[3].x, 100.0f - c.left) << c.skin;
        EXPECT_FLOAT_EQ(p[0].r, 0.1764f) << c.skin;
        EXPECT_FLOAT_EQ(p[0].a, 0.5f) << c.skin;
        v.unmap_buffer();
    }
}

TEST_F(list_item_test, label_as_tooltip_is_set_even_for_the_same_text)
{
    list_item row("same", 1);
    row.set_use_label_as_tooltip(true);
    // The label does not change here, so a shortcut for equal text inside set_label must still
    // fill in the tooltip.
    row.set_label("same");
    EXPECT_EQ(row.tooltip(), "same");
}

TEST_F(list_item_test, the_block_keeps_the_custom_id_and_toggle_state_but_not_the_row)
{
    list_item row("row", 42);
    row.set_value(true);
    row.set_row_index(7);
    row.set_level(2);
    std::stringstream stream;
    row.save(stream);
    list_item back("", -1);
    back.load(stream);
    EXPECT_EQ(back.get_custom_id(), 42);
    EXPECT_TRUE(back.value());
    EXPECT_EQ(back.get_name(), "row");
    // Row index 7 and level 2 are not part of the block, so the loaded entry keeps the values of
    // one that is in no list.
    EXPECT_EQ(back.get_row_index(), -1);
    EXPECT_EQ(back.get_level(), 0);

    // A block with another tag must be left unread: the stream is back at position 0, where
    // another reader can start on it.
    std::stringstream other("<toggle>\n</toggle>\n");
    back.load(other);
    EXPECT_EQ(other.tellg(), 0);
}

TEST_F(list_item_test, a_layout_rebuilds_toggles_and_rows_by_their_tags)
{
    const auto made = ui().make_layout_item("<list_item>");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type(), 14);
    // The tag alone carries no custom id, so the entry gets -1.
    EXPECT_EQ(static_cast<list_item&>(*made).get_custom_id(), -1);
    const auto plain = ui().make_layout_item("<toggle>");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->type(), 3);
    EXPECT_FALSE(static_cast<toggle&>(*plain).value());
}

}  // namespace
}  // namespace kelo::wixel
