/*
 * Covers the widget as a container of items, and the pop_up built on the same tree. An item
 * inserted by pointer becomes the child itself, while one inserted by reference is copied, and
 * get_item finds children by id and type number. The text block is tested both as a round trip and
 * against foreign, unknown and cut input. The pop_up tests follow a loss of focus from the box to
 * its owner, including an owner that is absent or already gone.
 */
#include "kelo/gl/ui/wixel/widget.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using widget_test = test::wixel_fixture;

TEST_F(widget_test, the_minimum_size_follows_the_title_bar)
{
    struct case_ {
        const char* name;
        bool bar;
        std::int32_t advance;
        extent min;
    };
    const case_ cases[] = {
        {"Profiling", true, 9, {9 * 9 + 40, 16 + 16}},
        {"Profiling", true, 7, {7 * 9 + 40, 32}},
        {"", true, 7, {40, 32}},
        {"Profiling", false, 9, {0, 16}},
    };
    for (const case_& c : cases) {
        // Set before the widget is built, so that its title is measured with this advance. Nine
        // letters at 9 pixels plus 40 give a minimum width of 121; without a bar the name does not
        // count and the width is 0.
        text_.advance = c.advance;
        widget w(c.name, 1, true, c.bar, false, {0, 0});
        EXPECT_EQ(w.min_size(), c.min) << c.name << " " << c.bar << " " << c.advance;
        EXPECT_GE(w.width(), c.min.width);
        EXPECT_GE(w.height(), c.min.height);
    }
    EXPECT_EQ(title_bar_width(81, 12, true), 138);
    // A negative text width ends at 0 rather than as a negative bar.
    EXPECT_EQ(title_bar_width(-50, 12, false), 0);
}

TEST_F(widget_test, null_inserts_change_nothing)
{
    widget w("", 1, true, false, true, {0, 0});
    w.insert_item(static_cast<item*>(nullptr));
    EXPECT_EQ(w.child_count(), 0u);
    auto* a = new test::test_item("a", 2);
    auto* b = new test::test_item("b", 3);
    // The null in the middle is skipped without leaving a gap, so b becomes child 1 and the order
    // of the others holds.
    w.insert_items({a, nullptr, b});
    ASSERT_EQ(w.child_count(), 2u);
    EXPECT_EQ(w.get_children()[0], a);
    EXPECT_EQ(w.get_children()[1], b);
    EXPECT_EQ(w.get_item(3, 100), b);
}

TEST_F(widget_test, inserting_copies_leaves_the_callers_items_alone)
{
    auto w = std::make_unique<widget>("", 1, true, false, true, point{0, 0});
    label text("text", 5);
    line bar("bar", 6);
    toggle option("option", 7, true);
    // Passing the objects rather than pointers selects the copying insert. These three live on the
    // stack, so a widget that kept their addresses would delete memory it must not delete.
    w->insert_item(text);
    w->insert_item(bar);
    w->insert_item(option);
    ASSERT_EQ(w->child_count(), 3u);
    for (const item* original : {static_cast<const item*>(&text), static_cast<const item*>(&bar),
                                 static_cast<const item*>(&option)}) {
        EXPECT_EQ(original->get_parent(), nullptr);
        item* copy = w->get_item(original->get_id(), original->type());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->get_parent(), w.get());
        EXPECT_EQ(copy->get_name(), original->get_name());
    }
    // The copy carries the toggle's own state too, not just the id and name that all items share.
    EXPECT_TRUE(static_cast<toggle*>(w->get_item(7, 3))->value());
    w.reset();  // deletes the copies; the originals live on
    EXPECT_EQ(text.get_name(), "text");
}

TEST_F(widget_test, the_block_round_trips_its_children)
{
    widget w("w", 1, true, false, true, {0, 0});
    w.insert_item(static_cast<item*>(new toggle("option", 7, true)));
    w.insert_item(static_cast<item*>(new widget("inner", 8, true, false, true, {0, 0})));
    std::stringstream stream;
    w.save(stream);
    EXPECT_EQ(stream.str().rfind("<widget>\n<container_widget> <container>", 0), 0u);

    // Starts with invalid_id, so the id 1 checked at the end has to come from the block.
    widget back("", invalid_id, true, false, true, {0, 0});
    back.load(stream);
    ASSERT_EQ(back.child_count(), 2u);
    // The dynamic_cast proves that the reader made a real toggle from the child's tag, not a plain
    // item with the same name.
    auto* option = dynamic_cast<toggle*>(back.get_children()[0]);
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->value());
    EXPECT_EQ(option->get_name(), "option");
    EXPECT_EQ(back.get_children()[1]->type(), 9);
    EXPECT_EQ(back.get_id(), 1);
}

TEST_F(widget_test, the_reader_leaves_other_blocks_and_survives_bad_ones)
{
    widget w("", 1, true, false, true, {0, 0});
    std::stringstream other("<label> </label>");
    w.load(other);
    // The position is back at 0, so a block with another tag is still whole for the next reader.
    EXPECT_EQ(other.tellg(), 0);

    kelo::test::log_capture log;
    // An unknown child is skipped and reading goes on to the closing tag of the widget, which
    // leaves the stream exactly before the following block.
    std::stringstream unknown("<widget>\n<surprise> 3 </surprise> </widget>\n<next>");
    w.load(unknown);
    std::string rest;
    unknown >> rest;
    EXPECT_EQ(rest, "<next>");
    EXPECT_EQ(log.count_containing("KELO_ASSERT"), 0);

    std::stringstream cut("<widget>\n<surprise>");
    w.load(cut);
    EXPECT_TRUE(cut.fail()) << "the caller sees the cut";
    EXPECT_EQ(log.count_containing("reading stopped in <widget> at line 2, byte 19: the text ends"), 1);
}

// Records how often focus_out arrives and with which new focus, then passes the call on to item so
// that the normal focus handling still happens.
class focus_counter : public test::test_item {
public:
    void focus_out(item* new_focus) override
    {
        ++outs;
        last = new_focus;
        item::focus_out(new_focus);
    }
    int outs = 0;
    item* last = nullptr;
};

TEST_F(widget_test, a_popup_passes_focus_loss_to_parent_and_owner)
{
    // Declared before parent, so it is destroyed after it and outlives the box that points to it.
    focus_counter owner;
    widget parent("", 1, true, false, true, {0, 0});
    auto* box = new pop_up(&owner);
    parent.insert_item(static_cast<item*>(box));
    EXPECT_EQ(box->type(), 39);
    EXPECT_EQ(box->get_id(), invalid_id);
    focus_counter next;
    box->focus_in(box);
    // The owner has to see the same new focus the box was given. Losing the focus does not hide
    // the box.
    box->focus_out(&next);
    EXPECT_FALSE(box->has_focus());
    EXPECT_EQ(owner.outs, 1);
    EXPECT_EQ(owner.last, &next);
    EXPECT_TRUE(box->visible());

    // With neither an owner nor a parent, and a null new focus, focus_out still has to clear the
    // box's own focus.
    pop_up alone(nullptr);
    alone.focus_in(&alone);
    alone.focus_out(nullptr);
    EXPECT_FALSE(alone.has_focus());
}

TEST_F(widget_test, a_popup_outliving_its_owner_forgets_it)
{
    auto owner = std::make_unique<focus_counter>();
    pop_up box(owner.get());
    EXPECT_EQ(box.get_owner(), owner.get());
    // The box holds no ownership. Destroying the owner resets the box's pointer to null, which is
    // what makes the later focus_out harmless.
    owner.reset();
    EXPECT_EQ(box.get_owner(), nullptr);
    box.focus_in(&box);
    box.focus_out(nullptr);  // no call reaches the gone owner
    EXPECT_FALSE(box.has_focus());
}

TEST_F(widget_test, a_copy_of_an_item_in_another_widget_leaves_the_original_in_place)
{
    widget first("", 1, true, false, true, {0, 0});
    auto* text = new label("text", 5);
    first.insert_item(static_cast<item*>(text));
    widget second("", 2, true, false, true, {0, 0});
    // Dereferencing selects the copying insert. The label already belongs to first and stays
    // there, so each widget ends up with its own child under the same id 5.
    second.insert_item(*text);
    EXPECT_EQ(text->get_parent(), &first);
    EXPECT_EQ(first.child_count(), 1u);
    EXPECT_EQ(first.get_item(5, 21), text);
    ASSERT_EQ(second.child_count(), 1u);
    EXPECT_NE(second.get_item(5, 21), text);
}

}  // namespace
}  // namespace kelo::wixel
