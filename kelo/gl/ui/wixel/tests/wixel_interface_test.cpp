/*
 * Checks the state the interface object keeps about its items: which one has the focus, the drag,
 * the menus and the pop-ups, and what becomes of these when an item is destroyed. The tests write
 * private state through state_access instead of replaying input, then read it back through the
 * public getters. The tests on pointer_test add containers and pop-ups to the interface's own
 * lists, place the pointer and ask which item lies under it. Containers put in those lists belong
 * to the interface, while items held by a unique_ptr belong to the test.
 */
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;
using access = wixel_interface::state_access;
using wixel_interface_test = test::wixel_fixture;

// Pins the values the interface has before a test touches it. A changed default in the interface
// has to be changed here as well.
TEST_F(wixel_interface_test, starts_with_the_documented_state)
{
    EXPECT_EQ(wixel_interface::current(), &ui());
    EXPECT_EQ(ui().get_default_font().family, "default_font");
    EXPECT_EQ(ui().get_default_font().size, 11);
    EXPECT_EQ(ui().get_default_font().scale, 1.0f);
    EXPECT_TRUE(ui().widgets_visible());
    EXPECT_TRUE(ui().wheel_zoom_enabled);
    EXPECT_EQ(ui().get_frame_counter(), 0u);
    EXPECT_EQ(ui().get_drag().drag_icon, 46);
    EXPECT_EQ(ui().get_drag().source_id, invalid_id);
    EXPECT_EQ(access::pointer(ui()).state, mouse_state::released);
    EXPECT_EQ(ui().get_focus_item(), nullptr);
}

// Every pointer the interface keeps, set to the item and read back.
struct pointer_case {
    const char* name;
    // Focus and hover go through their setters. The other pointers are written directly through
    // state_access.
    std::function<void(wixel_interface&, container*)> point_at;
    // Gives a plain address, because it is read once more after the item is gone and may then only
    // be compared, not followed.
    std::function<const void*(wixel_interface&)> read;
};

TEST_F(wixel_interface_test, a_destroyed_item_is_reachable_through_no_pointer_or_registry)
{
    const std::vector<pointer_case> cases = {
        {"focus", [](wixel_interface& ui, container* c) { ui.set_focus(c); },
         [](wixel_interface& ui) -> const void* { return ui.get_focus_item(); }},
        {"hover", [](wixel_interface& ui, container* c) { ui.set_hover_item(c); },
         [](wixel_interface& ui) -> const void* { return ui.get_hover_item(); }},
        {"drop target", [](wixel_interface& ui, container* c) { access::drop_target(ui) = c; },
         [](wixel_interface& ui) -> const void* { return ui.get_drop_target(); }},
        {"active pop-up", [](wixel_interface& ui, container* c) { access::active_popup(ui) = c; },
         [](wixel_interface& ui) -> const void* { return ui.get_active_popup(); }},
        {"open menu bar", [](wixel_interface& ui, container* c) { access::open_menu_bar(ui) = c; },
         [](wixel_interface& ui) -> const void* { return ui.get_open_menu_bar(); }},
        {"tooltip owner", [](wixel_interface& ui, container* c) { access::tooltip_owner(ui) = c; },
         [](wixel_interface& ui) -> const void* { return ui.get_tooltip_owner(); }},
        {"drag source", [](wixel_interface& ui, container* c) { access::drag(ui).source_item = c; },
         [](wixel_interface& ui) -> const void* { return ui.get_drag().source_item; }},
        {"top bar", [](wixel_interface& ui, container* c) { access::top_bar(ui) = c; },
         [](wixel_interface& ui) -> const void* { return access::top_bar(ui); }},
    };
    for (const auto& c : cases) {
        auto top = std::make_unique<test_container>("top", 1);
        // The item is a raw pointer because top owns it once inserted. Deleting it directly must
        // also take it out of top, or top would delete it a second time.
        auto* doomed = new test_container("doomed", 2);
        top->insert_item(doomed);
        c.point_at(ui(), doomed);
        // Proves that the pointer was really set. Without this the check after the delete would
        // pass for a pointer that never held the item.
        ASSERT_EQ(c.read(ui()), doomed) << c.name;
        delete doomed;
        // Asks only that the old address is gone, not that the pointer is null.
        EXPECT_NE(c.read(ui()), static_cast<const void*>(doomed)) << c.name;
        EXPECT_EQ(top->get_item(2, 0), nullptr) << c.name;
    }
}

TEST_F(wixel_interface_test, a_drag_ends_when_its_source_or_target_goes)
{
    auto source = std::make_unique<test_item>("source", 1);
    auto target = std::make_unique<test_item>("target", 2);
    // The drag is put together by hand: the flags, the source with its id, and the target, which
    // is then told that the drag entered it.
    access::drag_in_progress(ui()) = true;
    access::drop_allowed(ui()) = true;
    access::drag(ui()).source_item = source.get();
    access::drag(ui()).source_id = 1;
    access::drop_target(ui()) = target.get();
    target->drag_enter(ui().get_drag(), {0, 0});

    // Losing the target clears the pointer and the permission to drop, but the source is still
    // there, so the drag itself stays alive.
    target.reset();
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    EXPECT_FALSE(ui().is_drop_allowed());
    EXPECT_TRUE(ui().is_drag_in_progress()) << "the drag goes on without a target";

    auto next_target = std::make_unique<test_item>("next", 3);
    access::drop_target(ui()) = next_target.get();
    // The source id of the drag is 1, so this target accepts it and highlights itself. The
    // highlight is what later shows whether it was told that the drag left.
    next_target->accepted_drop_ids_ = {1};
    next_target->drag_enter(ui().get_drag(), {0, 0});
    ASSERT_TRUE(next_target->is_drop_highlighted());
    // Losing the source ends the whole drag: flag, target and source id are all reset.
    source.reset();
    EXPECT_FALSE(ui().is_drag_in_progress());
    EXPECT_EQ(ui().get_drop_target(), nullptr);
    EXPECT_FALSE(next_target->is_drop_highlighted()) << "the target is told the drag left it";
    EXPECT_EQ(ui().get_drag().source_id, invalid_id);
}

// The flag is kept apart from the pointer to the bar, so clearing the pointer alone would leave a
// menu reported as open.
TEST_F(wixel_interface_test, the_menu_open_flag_goes_with_its_menu_bar)
{
    auto bar = std::make_unique<test_container>("bar", 1);
    access::open_menu_bar(ui()) = bar.get();
    access::menu_open(ui()) = true;
    bar.reset();
    EXPECT_FALSE(ui().is_menu_open());
}

TEST_F(wixel_interface_test, top_containers_and_popups_are_owned_until_someone_deletes_them)
{
    auto* kept = new test_container("kept", 1);
    auto* deleted = new test_container("deleted", 2);
    auto* popup = new test_container("popup", 3);
    access::top_containers(ui()) = {kept, deleted};
    access::popups(ui()) = {popup};
    // A container deleted from outside has to leave the list at once, or destroy_instance would
    // delete it again.
    delete deleted;
    EXPECT_EQ(ui().get_top_containers(), std::vector<container*>{kept});

    // The weak pointers tell whether the containers still live without touching their memory after
    // they are destroyed.
    const std::weak_ptr<const void> kept_life = kept->lifetime();
    const std::weak_ptr<const void> popup_life = popup->lifetime();
    wixel_interface::destroy_instance();
    // The fixture's own pointer would otherwise still name the destroyed instance.
    ui_ = nullptr;
    EXPECT_TRUE(kept_life.expired());
    EXPECT_TRUE(popup_life.expired());
    EXPECT_EQ(wixel_interface::current(), nullptr);
}

TEST_F(wixel_interface_test, focus_moves_with_out_and_in_and_respects_the_lock)
{
    auto a = std::make_unique<test_item>("a", 1);
    auto b = std::make_unique<test_item>("b", 2);
    ui().set_focus(a.get());
    ui().set_focus(b.get());
    EXPECT_FALSE(a->has_focus());
    EXPECT_TRUE(b->has_focus());
    EXPECT_EQ(b->focus_in_calls, 1);
    // Giving the focus to its present holder is no change, so focus_in is not called a second
    // time.
    ui().set_focus(b.get());
    EXPECT_EQ(b->focus_in_calls, 1) << "the focus item already has it";
    // Under the lock even a request to clear the focus is ignored.
    access::focus_lock(ui()) = true;
    ui().set_focus(nullptr);
    EXPECT_EQ(ui().get_focus_item(), b.get()) << "a modal pop-up keeps the focus";
}

// ---- lookups over every tree -------------------------------------------------------

TEST_F(wixel_interface_test, items_are_collected_from_bars_popups_and_top_containers_in_order)
{
    // Builds four trees, each with one item of id 7. The item in the pop-up has type 22 and the
    // others 21, so a search by type must leave out exactly that one.
    auto* top = new test_container("top", 1);
    auto* in_top = new test_item("in top", 7, 21);
    top->insert_item(in_top);
    auto* popup = new test_container("popup", 2);
    auto* in_popup = new test_item("in popup", 7, 22);
    popup->insert_item(in_popup);
    auto active = std::make_unique<test_container>("active", 3);
    auto* in_active = new test_item("in active", 7, 21);
    active->insert_item(in_active);
    auto bar = std::make_unique<test_container>("bar", 4);
    auto* in_bar = new test_item("in bar", 7, 21);
    bar->insert_item(in_bar);
    access::top_containers(ui()) = {top};
    access::popups(ui()) = {popup};
    access::active_popup(ui()) = active.get();
    access::top_bar(ui()) = bar.get();

    // Type 0 matches every type. The order is top bar, listed pop-ups, active pop-up, top
    // containers.
    EXPECT_EQ(ui().get_items(7, 0), (std::vector<item*>{in_bar, in_popup, in_active, in_top}));
    EXPECT_EQ(ui().get_items(7, 21), (std::vector<item*>{in_bar, in_active, in_top}));
    // The invalid id finds nothing, even with type 0.
    EXPECT_TRUE(ui().get_items(invalid_id, 0).empty());
    access::top_bar(ui()) = nullptr;
    access::active_popup(ui()) = nullptr;
}

// Helpers for asking what lies under the pointer. What add_top and add_popup return is owned by
// the interface, so tests don't delete it.
class pointer_test : public test::wixel_fixture {
protected:
    // Makes a container of 100 by 100 and appends it to the list. Among containers of equal layer,
    // the later one in the list lies in front.
    test_container* add_top(std::int32_t id, std::int32_t layer, point position)
    {
        auto* top = new test_container("top", id, 9);
        top->set_size(100, 100);
        top->set_position(position.x, position.y);
        top->set_layer(layer);
        access::top_containers(ui()).push_back(top);
        return top;
    }

    // Makes a pop-up of 50 by 50, so one at 0, 0 covers the point 10, 10 and one at 100, 100
    // doesn't.
    test_container* add_popup(std::int32_t id, point position)
    {
        auto* popup = new test_container("popup", id, 39);
        popup->set_size(50, 50);
        popup->set_position(position.x, position.y);
        access::popups(ui()).push_back(popup);
        return popup;
    }

    // Sets the scaled and the unscaled position to the same point, so a lookup gets the same
    // answer from either.
    void move_pointer(point p)
    {
        access::pointer(ui()).position = p;
        access::unscaled_position(ui()) = p;
    }
};

TEST_F(pointer_test, higher_layers_answer_first_whatever_their_order)
{
    // Both containers cover 10, 10. The first has layer 2 and wins over the second with layer 1,
    // although it comes earlier in the list.
    test_container* back = add_top(1, 2, {0, 0});
    test_container* front = add_top(2, 1, {0, 0});
    move_pointer({10, 10});
    EXPECT_EQ(ui().get_item_under_mouse({}, false), back);
    back->set_layer(0);
    EXPECT_EQ(ui().get_item_under_mouse({}, false), front);

    // Raising brings the container that answered to the front.
    move_pointer({10, 10});
    // Now both have layer 1, and the place in the list decides.
    back->set_layer(1);
    EXPECT_EQ(ui().get_item_under_mouse({}, true), front);
    EXPECT_EQ(ui().get_top_containers().back(), front);
    // Lies outside both containers, which end at 100.
    move_pointer({500, 500});
    EXPECT_EQ(ui().get_item_under_mouse({}, false), nullptr);
}

TEST_F(pointer_test, a_modal_popup_hides_the_top_containers)
{
    add_top(1, 1, {0, 0});
    test_container* under = add_popup(2, {0, 0});
    test_container* modal = add_popup(3, {200, 200});
    // The lock stands for a modal pop-up: only the last pop-up may answer, here the one at 200,
    // 200.
    access::focus_lock(ui()) = true;
    move_pointer({10, 10});
    EXPECT_EQ(ui().get_item_under_mouse({}, false), nullptr) << "only the last pop-up is asked; the one under it hides";
    move_pointer({210, 210});
    EXPECT_EQ(ui().get_item_under_mouse({}, false), modal);
    // Hiding the lower pop-up must not open the way to the top container beneath it.
    under->hide();
    move_pointer({10, 10});
    EXPECT_EQ(ui().get_item_under_mouse({}, false), nullptr) << "never a top container under the lock";
}

TEST_F(pointer_test, popups_answer_before_top_containers_and_rise_when_asked)
{
    add_top(1, 1, {0, 0});
    // Only this pop-up covers 10, 10, but it is first in the list. Being asked with raising on
    // moves it to the end, which is the front.
    test_container* lower = add_popup(2, {0, 0});
    test_container* upper = add_popup(3, {100, 100});
    move_pointer({10, 10});
    EXPECT_EQ(ui().get_item_under_mouse({}, true), lower);
    EXPECT_EQ(ui().get_popups().back(), lower);
    EXPECT_EQ(ui().get_popups().front(), upper);

    auto active = std::make_unique<test_container>("active", 4, 26);
    // The active pop-up is not in the list, yet it answers before the listed pop-up that covers
    // the same point.
    active->set_size(20, 20);
    access::active_popup(ui()) = active.get();
    EXPECT_EQ(ui().get_item_under_mouse({}, false), active.get());
    access::active_popup(ui()) = nullptr;
}

}  // namespace
}  // namespace kelo::wixel
