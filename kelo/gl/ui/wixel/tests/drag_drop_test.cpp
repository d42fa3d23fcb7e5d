// Drag and drop: which items take a payload, the drop event, and drags
// through the interface, also when the source or the target goes mid-drag.
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo::wixel {
namespace {

using test::mouse_probe;
using test::window_box;

// Each test builds its payload here and reads the outcome back through drops(), so the asserts
// rest on the events delivered and not only on the state of the items.
class drag_drop_test : public test::input_fixture {
protected:
    // Only the source differs from test to test. The other fields hold fixed values that are all
    // different, so a test can tell which payload field ended up in which field of the event.
    drag_data payload(std::int32_t source_id, const std::string& source_name) const
    {
        drag_data d;
        d.source_id = source_id;
        d.source_string_id = source_name;
        d.item_id = 42;
        d.item_text = "a|b";
        d.indices = {3, 4};
        d.entry_values = {30, 40};
        return d;
    }
    // Filters the recorded events by event_type 10, the kind a drop throws, so presses and moves
    // made on the way do not disturb the counts. An event still queued is not found until it has
    // been delivered.
    std::vector<event> drops() const
    {
        std::vector<event> found;
        for (const event& e : events)
            if (e.event_type == 10)
                found.push_back(e);
        return found;
    }
};

TEST_F(drag_drop_test, a_payload_matches_by_source_id_then_by_exact_name)
{
    struct case_ {
        bool accepting;
        std::int32_t source_id;
        const char* source_name;
        bool accepted;
    };
    // With accepting off, even a payload matching both lists is refused. With it on, id 7 is
    // enough despite the name "other", and the name "files" is enough despite id 8. "Files"
    // differs only in its capital and is refused.
    const case_ cases[] = {
        {false, 7, "files", false}, {true, 7, "other", true}, {true, 8, "files", true},
        {true, 8, "Files", false},  {true, invalid_id, "", false},
    };
    mouse_probe target;
    target.accepted_drop_ids_ = {7};
    target.accepted_drop_names_ = {"files"};
    for (const auto& c : cases) {
        target.accept_drop_ = c.accepting;
        EXPECT_EQ(target.accept_drop(payload(c.source_id, c.source_name), {1, 1}), c.accepted)
            << c.source_id << " " << c.source_name;
    }
}

TEST_F(drag_drop_test, a_matching_drop_throws_kind_10_with_the_payload_and_clears_the_highlight)
{
    mouse_probe target("target", 61, 13);
    target.set_string_id("t");
    target.accepted_drop_ids_ = {7};
    // The payload enters at (1, 1) but is dropped at (12, 30), so the checks below show that the
    // event carries the position of the drop and not that of the entry.
    target.drag_enter(payload(7, "src"), {1, 1});
    ASSERT_TRUE(target.is_drop_highlighted());
    target.drop(payload(7, "src"), {12, 30});
    EXPECT_FALSE(target.is_drop_highlighted());
    EXPECT_EQ(target.drop_position_, (point{12, 30}));
    // The drop only queues its event; without this delivery drops() would find nothing.
    ui().throw_all_events();
    const std::vector<event> found = drops();
    ASSERT_EQ(found.size(), 1u);
    const event& e = found[0];
    // The type, id and string id name the target that threw the event. The caller fields hold the
    // dragged item (42, "a|b"), and the value fields hold the source (7, "src").
    EXPECT_EQ(e.type, 13);
    EXPECT_EQ(e.id, 61);
    EXPECT_EQ(e.string_id, "t");
    EXPECT_EQ(e.caller_id, 42);
    EXPECT_EQ(e.caller_string_id, "a|b");
    EXPECT_EQ(e.i_value, 7);
    EXPECT_EQ(e.s_value, "src");
    EXPECT_EQ(e.a_data, 12.0);
    EXPECT_EQ(e.b_data, 30.0);
    // The payload's indices travel in l_value and its entry values in l_value_ids, both in their
    // original order.
    EXPECT_EQ(e.l_value, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(e.l_value_ids, (std::vector<std::int32_t>{30, 40}));

    // The payload that enters matches, but the one dropped has source 9, so the drop must test its
    // own payload again and not rely on the highlight. The count stays at the one event from the
    // first half, while the highlight is cleared all the same.
    target.drag_enter(payload(7, "src"), {1, 1});
    target.drop(payload(9, "src"), {5, 5});
    ui().throw_all_events();
    EXPECT_EQ(drops().size(), 1u) << "a payload that does not match throws nothing";
    EXPECT_FALSE(target.is_drop_highlighted());
}

TEST_F(drag_drop_test, a_second_drag_is_refused_while_one_runs)
{
    EXPECT_TRUE(ui().create_drag(payload(7, "a")));
    // The refusal also leaves the running drag as it was: its source is still 7, not 8.
    EXPECT_FALSE(ui().create_drag(payload(8, "b")));
    EXPECT_EQ(ui().get_drag().source_id, 7);
}

TEST_F(drag_drop_test, a_parent_that_accepts_becomes_the_target_when_the_item_refuses)
{
    // Positions are relative to the parent. The inner window starts at (110, 130) on the screen
    // and the refusing probe at (120, 140), so the pointer at (125, 145) is over that probe. The
    // other probe starts at (320, 130).
    window_box* w = add_window({100, 100}, {300, 200});
    auto* inner = new window_box("inner", 901, false);
    w->insert_item(inner);
    inner->set_position(10, 30);
    inner->set_size(200, 100);
    mouse_probe* refusing = add_probe(*inner, {10, 10}, {50, 20}, 501);
    mouse_probe* other = add_probe(*w, {220, 30}, {50, 20}, 502);
    other->accept_drop_ = true;
    other->accepted_drop_ids_ = {7};
    // The inner window accepts through the item's rule.
    struct accepting_window : window_box {
        using window_box::window_box;
        // Goes by the source id alone and ignores the lists and the flag that the probes use, so
        // the window can accept while its child refuses.
        bool accept_drop(const drag_data& d, const point&) override { return d.source_id == 7; }
    };
    (void)refusing;
    ASSERT_TRUE(ui().create_drag(payload(7, "src")));
    // The press lands outside the window, which ends at (400, 300), so no item takes it and the
    // drag starts with nothing under the pointer.
    press({400, 400});
    drag_to({125, 145});
    EXPECT_EQ(ui().get_drop_target(), nullptr) << "nobody on the way accepts";
    EXPECT_FALSE(ui().is_drop_allowed());

    auto* accepting = new accepting_window("accepting", 903, false);
    w->insert_item(accepting);
    accepting->set_position(10, 140);
    accepting->set_size(200, 50);
    mouse_probe* child = add_probe(*accepting, {10, 10}, {50, 20}, 504);
    (void)child;
    // This point is inside the child at (120, 250), which accepts nothing; the search goes on to
    // its parent, and that becomes the target.
    drag_to({125, 255});
    EXPECT_EQ(ui().get_drop_target(), accepting);
    EXPECT_TRUE(ui().is_drop_allowed());

    drag_to({325, 135});
    EXPECT_EQ(ui().get_drop_target(), other);
    EXPECT_TRUE(other->is_drop_highlighted());
    // The target is given the position in its own coordinates: (325, 135) less its corner (320,
    // 130) is (5, 5).
    EXPECT_EQ(other->drop_position_, (point{5, 5}));
    release({326, 136});
    EXPECT_FALSE(ui().is_drag_in_progress());
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    // The release delivers the event without a separate throw_all_events(). Its a_data is 6, from
    // 326 - 320, so the drop uses the place of the release and not that of the last move.
    ASSERT_EQ(drops().size(), 1u);
    EXPECT_EQ(drops()[0].id, 502);
    EXPECT_EQ(drops()[0].a_data, 6.0);
}

TEST_F(drag_drop_test, moving_off_a_target_tells_it_and_a_disabled_target_is_dropped)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* target = add_probe(*w, {20, 40}, {60, 30});
    target->accept_drop_ = true;
    target->accepted_drop_ids_ = {7};
    ASSERT_TRUE(ui().create_drag(payload(7, "src")));
    press({400, 400});
    drag_to({130, 150});
    ASSERT_EQ(ui().get_drop_target(), target);
    // Still inside the window but off the probe, which covers (120, 140) to (180, 170), so leaving
    // the item alone is enough to lose the target.
    drag_to({300, 250});
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    EXPECT_EQ(target->leave_calls, 1);
    EXPECT_FALSE(target->is_drop_highlighted());

    // The flag and the accepted id stay as they were, so being disabled is the only reason the
    // same point no longer gives a target.
    target->set_enabled(false);
    drag_to({130, 150});
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    EXPECT_FALSE(target->is_drop_highlighted());
    release({130, 150});
    EXPECT_TRUE(drops().empty());
}

TEST_F(drag_drop_test, a_target_deleted_mid_drag_is_forgotten_and_the_drag_goes_on)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* target = add_probe(*w, {20, 40}, {60, 30}, 501);
    target->accept_drop_ = true;
    target->accepted_drop_ids_ = {7};
    mouse_probe* second = add_probe(*w, {150, 40}, {60, 30}, 502);
    second->accept_drop_ = true;
    second->accepted_drop_ids_ = {7};
    ASSERT_TRUE(ui().create_drag(payload(7, "src")));
    press({400, 400});
    drag_to({130, 150});
    ASSERT_EQ(ui().get_drop_target(), target);
    // The item goes while the interface still has it as the drop target. The pointer is checked
    // before any further move, so it has to be cleared by the deletion itself and not by the next
    // search.
    delete target;
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    EXPECT_TRUE(ui().is_drag_in_progress());
    drag_to({260, 150});
    EXPECT_EQ(ui().get_drop_target(), second);
    release({260, 150});
    ASSERT_EQ(drops().size(), 1u);
    EXPECT_EQ(drops()[0].id, 502);
}

TEST_F(drag_drop_test, a_source_deleted_mid_drag_ends_the_drag_without_a_drop)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* source = add_probe(*w, {150, 40}, {60, 30}, 502);
    mouse_probe* target = add_probe(*w, {20, 40}, {60, 30}, 501);
    target->accept_drop_ = true;
    target->accepted_drop_ids_ = {7};
    drag_data d = payload(7, "src");
    // Ties the drag to a live item. The other tests set only the source's id and name, so no
    // item's deletion could end their drags.
    d.source_item = source;
    press({260, 150});
    ASSERT_TRUE(ui().create_drag(d));
    drag_to({130, 150});
    ASSERT_EQ(ui().get_drop_target(), target);
    delete source;
    EXPECT_FALSE(ui().is_drag_in_progress());
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    // The target outlives the source and is told once that the drag left it; otherwise it would
    // stay highlighted for a drag that no longer exists.
    EXPECT_EQ(target->leave_calls, 1);
    release({130, 150});
    EXPECT_TRUE(drops().empty());
    // The payload is kept after the drag ends, so its pointer to the deleted item has to be
    // cleared too.
    EXPECT_EQ(ui().get_drag().source_item, nullptr);
}

TEST_F(drag_drop_test, losing_the_window_focus_abandons_the_drag)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* target = add_probe(*w, {20, 40}, {60, 30});
    target->accept_drop_ = true;
    target->accepted_drop_ids_ = {7};
    ASSERT_TRUE(ui().create_drag(payload(7, "src")));
    press({400, 400});
    drag_to({130, 150});
    ui().focus_lost();
    EXPECT_FALSE(ui().is_drag_in_progress());
    EXPECT_EQ(target->leave_calls, 1);
    release({130, 150});
    EXPECT_TRUE(drops().empty()) << "not dropped where its release landed";
    // The release is still taken as a plain button release, so the pointer is not left pressed
    // after the abandoned drag.
    EXPECT_EQ(ui().get_pointer().state, mouse_state::released);
}

}  // namespace
}  // namespace kelo::wixel
