/*
 * Checks reading and writing widget values by id through the container that holds them. The
 * fixture builds a two-level tree of fake sliders, toggles and combos, with id 10 used on both
 * levels, and the tests call the outer container and then inspect the widgets. The last argument
 * of the setters chooses between the whole tree (false) and the direct children (true), which
 * affects both the widgets written and the result returned.
 */
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelo::wixel {
namespace {

using test::fake_combo;
using test::fake_slider;
using test::fake_slider_2d;
using test::fake_toggle;
using test::test_container;
using test::test_item;

// top > (slider 10, ltc 11, pair 12, toggle 13, combo 14, combo 15, combo 16, inner > (slider 10, toggle 17))
class container_values_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        // Assigning a new top destroys any earlier tree with its widgets, and all the raw pointers
        // are replaced below, so this method can be called repeatedly within one test.
        top = std::make_unique<test_container>("top", 1, 9);
        slider = new fake_slider(10, 0.5);
        ltc = new fake_slider(11, 2.0, 5);
        pair = new fake_slider_2d(12, {1.0, 2.0});
        toggle = new fake_toggle(13, false);
        // The three combos cover a valid index (1 of two entries), no selection (-1) and an index
        // past the end (3 with a single entry).
        combo = new fake_combo(14, {100, 200}, 1);
        unselected = new fake_combo(15, {100}, -1);
        past_end = new fake_combo(16, {100}, 3);
        inner = new test_container("inner", 2, 9);
        // Shares id 10 with the outer slider but holds 0.25 instead of 0.5, so the value read
        // tells which of the two was found.
        deep_slider = new fake_slider(10, 0.25);
        deep_toggle = new fake_toggle(17, false);
        inner->insert_items({deep_slider, deep_toggle});
        top->insert_items({slider, ltc, pair, toggle, combo, unselected, past_end, inner});
    }

    // Owns the whole tree; the raw pointers below only borrow from it.
    std::unique_ptr<test_container> top;
    fake_slider* slider = nullptr;
    fake_slider* ltc = nullptr;
    fake_slider_2d* pair = nullptr;
    fake_toggle* toggle = nullptr;
    fake_combo* combo = nullptr;
    fake_combo* unselected = nullptr;
    fake_combo* past_end = nullptr;
    test_container* inner = nullptr;
    fake_slider* deep_slider = nullptr;
    fake_toggle* deep_toggle = nullptr;
};

TEST_F(container_values_test, getters_read_the_first_widget_of_the_type_or_a_default)
{
    // Registry pairs contain the item pointer, so which slider with id 10 comes first can depend
    // on addresses. The test asks for the first one and expects its value, without assuming an
    // order.
    const item* first_ten = top->get_item(10, 4);
    EXPECT_EQ(top->get_slider_value(10), first_ten == slider ? 0.5 : 0.25);
    EXPECT_EQ(top->get_slider_value(11), 2.0) << "time-code sliders count as sliders";
    // A widget of another type (13 is a toggle) and a missing id give the same default of -1.
    EXPECT_EQ(top->get_slider_value(13), -1.0);
    EXPECT_EQ(top->get_slider_value(99), -1.0);
    EXPECT_EQ(top->get_slider_2d_value(12), (std::pair{1.0, 2.0}));
    EXPECT_EQ(top->get_slider_2d_value(10), (std::pair{-1.0, -1.0}));
    EXPECT_FALSE(top->get_toggle_value(13));
    toggle->set_state_field(true);
    EXPECT_TRUE(top->get_toggle_value(13));
    EXPECT_FALSE(top->get_toggle_value(99));
    EXPECT_EQ(top->get_combo_value(14), 1);
    EXPECT_EQ(top->get_combo_value(15), -1) << "no selection";
    EXPECT_EQ(top->get_combo_value(16), -1) << "an index past the entries";
    EXPECT_EQ(top->get_combo_value(99), 0) << "no combo at all";
}

TEST_F(container_values_test, setters_find_their_targets_and_report_whether_any_was_there)
{
    struct case_ {
        const char* name;
        std::function<bool(container&)> set;
        bool result;
    };
    // The result does not mean the same for each setter. Over the whole tree, a slider call
    // returns true even when nothing has the id, while the time-code and label calls return false.
    // Among direct children, an id match is enough even if the widget has another type, so setting
    // a toggle value on slider 10 returns true.
    const std::vector<case_> cases = {
        {"slider, whole tree", [](container& c) { return c.set_slider_value(10, 0.75, false); }, true},
        {"slider, nothing with the id", [](container& c) { return c.set_slider_value(99, 1.0, false); }, true},
        {"slider, invalid id", [](container& c) { return c.set_slider_value(invalid_id, 1.0, false); }, true},
        {"slider, children only, missing", [](container& c) { return c.set_slider_value(99, 1.0, true); }, false},
        {"ltc, nothing with the id", [](container& c) { return c.set_slider_ltc_value(99, 1.0, false); }, false},
        {"toggle, child of another type", [](container& c) { return c.set_toggle_value(10, true, true); }, true},
        {"toggle, only deeper", [](container& c) { return c.set_toggle_value(17, true, true); }, false},
        {"toggle, whole tree", [](container& c) { return c.set_toggle_value(17, true, false); }, true},
        {"checked, nothing of type 40", [](container& c) { return c.set_checked(13, true, false); }, false},
        {"checked, children only", [](container& c) { return c.set_checked(13, true, true); }, true},
        {"combo index", [](container& c) { return c.set_combo_selected(14, 0, false); }, true},
        {"combo entry id", [](container& c) { return c.set_combo_selected_id(14, 200, true); }, true},
        {"label, missing", [](container& c) { return c.set_label_text(99, "x", false); }, false},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh tree, so a value written by one setter cannot influence the
        // next.
        SetUp();
        EXPECT_EQ(c.set(*top), c.result) << c.name;
    }
}

TEST_F(container_values_test, values_are_written_directly_to_every_matching_widget)
{
    EXPECT_TRUE(top->set_slider_value(10, 0.75, false));
    EXPECT_EQ(slider->get_value(), 0.75);
    EXPECT_EQ(deep_slider->get_value(), 0.75) << "two sliders with one id both take the value";
    EXPECT_EQ(slider->text_updates, 1);

    // Writing 0.75 again leaves the counter at 1, so the text is refreshed only on a real change.
    // The two-value slider below counts both identical writes.
    top->set_slider_value(10, 0.75, false);
    EXPECT_EQ(slider->text_updates, 1) << "an unchanged value is not shown again";
    top->set_slider_2d_value(12, {1.0, 2.0}, false);
    top->set_slider_2d_value(12, {1.0, 2.0}, false);
    EXPECT_EQ(pair->text_updates, 2) << "the pair is shown again even unchanged";

    // Restricted to direct children, the call reaches the outer slider only, and the one inside
    // inner keeps 0.75.
    top->set_slider_value(10, 9.0, true);
    EXPECT_EQ(slider->get_value(), 9.0);
    EXPECT_EQ(deep_slider->get_value(), 0.75) << "children only: the first direct child";

    top->set_toggle_value(10, true, true);
    EXPECT_EQ(slider->get_value(), 9.0) << "a child of another type is left alone";
    top->set_toggle_value(17, true, false);
    EXPECT_TRUE(deep_toggle->get_state());
    // The call finds a child with id 13 and returns true, as the table above shows, yet the
    // toggle's state stays as it was.
    top->set_checked(13, true, true);
    EXPECT_FALSE(toggle->get_state()) << "a toggle is not a checkable item";

    // Entry ids are translated to positions: 100 is at index 0, and 300 matches no entry, which
    // clears the selection to -1.
    top->set_combo_selected_id(14, 100, false);
    EXPECT_EQ(combo->get_selected_index(), 0);
    top->set_combo_selected_id(14, 300, false);
    EXPECT_EQ(combo->get_selected_index(), -1);
    top->set_combo_selected(14, 1, false);
    EXPECT_EQ(combo->get_selected_index(), 1);
    top->set_slider_ltc_value(11, 3.0, false);
    EXPECT_EQ(ltc->get_value(), 3.0);
    EXPECT_EQ(ltc->text_updates, 1);
}

TEST_F(container_values_test, labels_are_set_on_every_item_with_the_id_the_container_included)
{
    // Has the same id as top but sits two levels down, so a whole-tree call has to rename both the
    // container it is made on and this item.
    auto* same = new test_item("same", 1);
    inner->insert_item(same);
    EXPECT_TRUE(top->set_label_text(1, "renamed", false));
    EXPECT_EQ(top->get_name(), "renamed");
    EXPECT_EQ(same->get_name(), "renamed");

    EXPECT_TRUE(top->set_label_text(13, "first child", true));
    EXPECT_EQ(toggle->get_name(), "first child");
}

}  // namespace
}  // namespace kelo::wixel
