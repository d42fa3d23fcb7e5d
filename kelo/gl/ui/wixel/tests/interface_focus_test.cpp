/*
 * Drives a wixel_interface with clicks, keys and direct calls, and checks which item holds the
 * keyboard as boxes, menus, drop-downs and in-place editors open, close or are deleted. The tests
 * mostly build a small tree under a top container, move the focus, open something over it, then
 * compare the focused item, the lists of containers and popups, and the text or number being
 * edited. Closing a box and deleting it are separate steps: hide() or an answer closes it, and a
 * later frame drops it from the popups. Queued events reach the callback when throw_all_events
 * runs. The drawn tests render real frames on a stepped clock, so they can also count the frames
 * the interface asks for. The last tests cover lookup, row colours, centring, F3 and maximising.
 */
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/combo.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/ui_input.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/window_geometry.h"
#include "kelo/system/virtual_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kelo::wixel {
namespace {

using test::double_click_at;
using test::test_container;
using test::test_item;
using access = wixel_interface::state_access;
using interface_focus_test = test::wixel_fixture;

// A container whose modality can be switched after construction, so one type serves both for the
// box that locks the focus and for the one that lifts the lock.
class modal_box : public test_container {
public:
    using test_container::test_container;
    bool is_modal() const override { return modal; }
    bool modal = true;
};

// The interface takes the new container by raw pointer, at the end of its list, which is the
// foreground. Tests that reuse an id in a loop take the container out again with
// remove_container(top, true).
test_container* add_top(wixel_interface& ui, std::int32_t id)
{
    auto* top = new test_container("top", id);
    ui.insert_container(top);
    return top;
}

TEST_F(interface_focus_test, inserting_a_container_twice_shows_it_without_a_second_entry)
{
    auto* top = add_top(ui(), 1);
    // Set after the insertion, so the position holds. The second container below is given the same
    // position before its insertion and has its y changed from 300 to 16, while its x stays 40.
    top->set_position(40, 300);
    EXPECT_EQ(top->position(), (point{40, 300}));
    top->hide();
    // The pointer is already in the list, so the call only brings the hidden container back.
    ui().insert_container(top);
    EXPECT_EQ(ui().get_top_containers().size(), 1u);
    EXPECT_TRUE(top->visible());

    auto* second = new test_container("second", 2);
    second->set_position(40, 300);
    ui().insert_container(second);
    EXPECT_EQ(second->position(), (point{40, 16})) << "a new top container starts below a default-height bar";
    EXPECT_EQ(second->get_placement(), 0);
}

TEST_F(interface_focus_test, the_foreground_container_moves_to_the_end_and_takes_the_focus)
{
    auto* back = add_top(ui(), 1);
    auto* front = add_top(ui(), 2);
    ui().set_foreground_container(front);
    EXPECT_EQ(ui().get_focus_item(), nullptr) << "already in front: nothing changes";

    // Found by its id this time. The list goes from back, front to front, back: the last entry is
    // the one in front.
    ui().set_foreground_container(1);
    EXPECT_EQ(ui().get_top_containers(), (std::vector<container*>{front, back}));
    EXPECT_EQ(ui().get_focus_item(), back);
    // With true the container is deleted as well as taken out, so back must not be used after this
    // line.
    ui().remove_container(back, true);
    EXPECT_EQ(ui().get_top_containers(), (std::vector<container*>{front}));
}

TEST_F(interface_focus_test, focus_reaches_the_ancestors_and_stays_set_on_the_focused_item_alone)
{
    auto* top = add_top(ui(), 1);
    auto* middle = new test_container("middle", 2);
    top->insert_item(middle);
    auto* deep = new test_item("deep", 3);
    middle->insert_item(deep);
    // focus_in climbs from the focused item through its parents, yet has_focus answers true on the
    // item itself alone. A container that counts focus_in calls therefore cannot conclude that it
    // has the keyboard.
    ui().set_focus(deep);
    EXPECT_TRUE(deep->has_focus());
    EXPECT_FALSE(middle->has_focus());
    EXPECT_FALSE(top->has_focus());
    EXPECT_EQ(middle->focus_in_calls, 1) << "the ancestors are told";
}

TEST_F(interface_focus_test, a_modal_popup_takes_the_focus_and_locks_it)
{
    auto* top = add_top(ui(), 1);
    auto* field = new test_item("field", 2);
    top->insert_item(field);
    ui().set_focus(field);

    auto* box = new modal_box("box", 3);
    // Without this the box could be resized to its content, and the centred position checked below
    // could not be worked out from 200 by 100.
    box->set_auto_resize(false);
    box->set_size(200, 100);
    ui().set_screen_size(1280, 720);
    // The true asks for the box to be centred; the false used further down leaves its position
    // alone.
    ui().popup(box, true);
    EXPECT_EQ(ui().get_focus_item(), box);
    EXPECT_FALSE(field->has_focus());
    EXPECT_TRUE(ui().is_focus_locked());
    // Centred on each axis: (1280 - 200) / 2 = 540 and (720 - 100) / 2 = 310.
    EXPECT_EQ(box->position(), (point{540, 310}));
    ui().set_focus(nullptr);
    EXPECT_EQ(ui().get_focus_item(), box) << "null focus refused under the lock";

    // The same pointer given twice must stay a single entry, or the box would be deleted twice.
    ui().popup(box, false);
    EXPECT_EQ(ui().get_popups().size(), 1u) << "owned once";

    auto* plain = new modal_box("plain", 4);
    // Nothing here has closed the modal box, yet opening a box that is not modal over it lifts the
    // lock and takes the focus: the lock follows the latest box.
    plain->modal = false;
    ui().popup(plain, false);
    EXPECT_FALSE(ui().is_focus_locked());
    EXPECT_EQ(ui().get_focus_item(), plain);
}

TEST_F(interface_focus_test, a_replaced_active_popup_is_hidden_and_says_so)
{
    std::vector<event> seen;
    ui().set_callback([&seen](event& e) { seen.push_back(e); });
    // Both are locals: the active popup set through set_popup is not owned by the interface,
    // unlike a box given to popup(). The set_popup(nullptr) below lets go of the second one before
    // it is destroyed.
    test_container first("first", 5, 24);
    test_container second("second", 6, 24);
    ui().set_popup(&first);
    EXPECT_EQ(ui().get_focus_item(), &first);
    ui().set_popup(&second);
    EXPECT_FALSE(first.visible());
    EXPECT_TRUE(second.visible());
    EXPECT_EQ(ui().get_active_popup(), &second);
    // Closing with null hides the second popup as a replacement hid the first, so it sends an
    // event too: two in all, in the order the popups closed.
    ui().set_popup(nullptr);
    // The events wait in a queue until this call, so seen is still empty before it.
    ui().throw_all_events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event_type, 23);
    EXPECT_EQ(seen[0].id, 5);
    // The 24 given to the constructor: the event carries the popup's own id and type, which tell
    // the receiver what closed.
    EXPECT_EQ(seen[0].type, 24);
    EXPECT_EQ(seen[1].id, 6);
}

TEST_F(interface_focus_test, a_container_that_hides_on_focus_loss_closes_unless_the_focus_stays_inside)
{
    auto* menu = add_top(ui(), 1);
    menu->set_hide_on_focus_loss(true);
    auto* entry = new test_item("entry", 2);
    menu->insert_item(entry);
    auto* other = add_top(ui(), 3);

    // The focus goes from the entry up to the menu that holds it. The menu must look at where the
    // focus goes, not only at the fact that a child lost it.
    ui().set_focus(entry);
    ui().set_focus(menu);
    EXPECT_TRUE(menu->visible()) << "the focus moved within";

    // A drop-down opened from inside the menu keeps it open.
    test_container dropdown("dropdown", 4);
    // Only the parent pointer is set; the drop-down is not among the entry's children. Walking up
    // from it still leads through the entry to the menu, and this is what counts as staying
    // inside.
    dropdown.set_parent(entry);
    // Written straight into the interface's state, because set_popup would also move the focus,
    // and the test wants to do that as a step of its own.
    access::active_popup(ui()) = &dropdown;
    ui().set_focus(&dropdown);
    EXPECT_TRUE(menu->visible());
    // Undone by hand, so that neither the interface nor the parent link refers to the local
    // drop-down once it is destroyed.
    access::active_popup(ui()) = nullptr;
    dropdown.set_parent(nullptr);

    // The focus is put back on the menu first, so the next call is a real loss to a container
    // outside it.
    ui().set_focus(menu);
    ui().set_focus(other);
    EXPECT_FALSE(menu->visible());
}

TEST_F(interface_focus_test, a_closed_box_gives_the_focus_back_to_what_had_it_unless_a_click_took_it_elsewhere)
{
    // What happens between the opening of the box and its last frame. Each step puts a different
    // strain on the item remembered when the box opened: it may be outvoted by a click, passed on
    // to another box, or deleted.
    enum class meanwhile { nothing, click_elsewhere, replaced_by_a_second_box, field_deleted, a_second_box_over_it };
    struct case_ {
        const char* what;
        meanwhile step;
        const char* focused_after;  // the item with the focus once the box has closed; "": none
    };
    const case_ cases[] = {
        {"left alone", meanwhile::nothing, "field"},
        {"a click elsewhere", meanwhile::click_elsewhere, "other"},
        {"replaced by a second box, which is closed", meanwhile::replaced_by_a_second_box, "field"},
        {"the field deleted: nothing to give back", meanwhile::field_deleted, ""},
        {"a second box opened over it, closed after it", meanwhile::a_second_box_over_it, "field"},
    };
    // Runs the popups' part of a frame with nothing drawn. Closed boxes are dropped here, so
    // calling it or not decides whether a box is merely hidden or already gone.
    const auto frame = [this] { ui().draw_popups([](container&) {}); };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        auto* top = add_top(ui(), 1);
        auto* field = new test_item("field", 2);
        auto* other = new test_item("other", 3);
        top->insert_item(field);
        top->insert_item(other);
        ui().set_focus(field);

        auto* box = new test_container("box", 4);
        ui().popup(box, false);
        EXPECT_EQ(ui().get_focus_item(), box);
        frame();
        EXPECT_EQ(ui().get_focus_item(), box) << "an open box keeps it";
        if (c.step == meanwhile::click_elsewhere)
            ui().set_focus(other);
        // The box still remembers the field at this point. That memory has to be dropped with the
        // field, or closing the box would give the focus to a deleted item.
        if (c.step == meanwhile::field_deleted)
            top->remove_item(field, true);
        // The second box took the focus from the first, so the first is what it would give it back
        // to. The first is closed and gone after the frame, so closing the second has to lead on
        // to the field that the first had remembered.
        if (c.step == meanwhile::a_second_box_over_it) {
            auto* over = new test_container("over", 6);
            ui().popup(over, false);
            box->hide();
            frame();
            over->hide();
        } else {
            box->hide();
        }
        // The second box opens after the first is hidden but before a frame has dropped it. The
        // focus must end on the field and not on the hidden box in between.
        if (c.step == meanwhile::replaced_by_a_second_box) {
            auto* second = new test_container("second", 5);
            ui().popup(second, false);
            frame();
            EXPECT_EQ(ui().get_focus_item(), second);
            second->hide();
        }
        frame();
        // No focus at all reads as an empty name, which is how the table writes the case of the
        // deleted field.
        const item* focused = ui().get_focus_item();
        EXPECT_EQ(focused ? focused->get_name() : "", c.focused_after);
        // The ids 1 to 6 are used again by the next case, so the old tree must be gone and the
        // focus cleared before it starts.
        ui().remove_container(top, true);
        ui().set_focus(nullptr);
    }
}

TEST_F(interface_focus_test, a_pop_up_deleted_while_open_gives_the_keyboard_back_once_it_counts_as_gone)
{
    // A field that notes, as it gets the keyboard back, whether the pop-up
    // still counted as alive: whatever the interface does then must not
    // take the half-destroyed pop-up for a living one.
    class field_probe : public label {
    public:
        using label::label;
        // focus_in also comes for other items, so only the call that names this field counts. The
        // result is sticky: one call made while the popup was alive is enough to fail, even if
        // later ones come after its end.
        void focus_in(item* focused) override
        {
            if (focused == this)
                saw_it_alive = saw_it_alive || !watched.expired();
            label::focus_in(focused);
        }
        // A weak pointer watches the popup's lifetime without prolonging it. While still empty it
        // counts as expired, so the focus the field gets before the popup exists does not set
        // saw_it_alive.
        std::weak_ptr<const void> watched;
        bool saw_it_alive = false;
    };
    enum class going { a_box_with_the_focus_inside, the_active_pop_up };
    struct case_ {
        const char* what;
        going what_goes;
    };
    const case_ cases[] = {
        // The item with the focus goes first, out of the box: the focus is
        // nowhere until the box gives it back.
        {"a box, the focus on an item in it", going::a_box_with_the_focus_inside},
        {"the active pop-up, with the focus on it", going::the_active_pop_up},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        auto* top = add_top(ui(), 1);
        auto* field = new field_probe("", 2);
        field->set_editable(true);
        top->insert_item(field);
        ui().set_focus(field);
        // Editing starts after the focus is there. The field then stays in editing while the popup
        // has the keyboard, which the assertion below makes sure of before anything is deleted.
        field->set_edit_enable(true);
        auto* held = new test_container("held", 3);
        auto* inner = new test_item("inner", 4);
        held->insert_item(inner);
        // The two ways a popup is held: popup() puts it in the list of boxes, set_popup makes it
        // the single active one. Each has its own record to clear when the popup is deleted.
        if (c.what_goes == going::a_box_with_the_focus_inside) {
            ui().popup(held, false);
            ui().set_focus(inner);
        } else {
            ui().set_popup(held);
        }
        ASSERT_TRUE(field->is_editing());
        // Taken once the popup is open, so the next time the field gets the keyboard is the moment
        // under test.
        field->watched = held->lifetime();

        // Deleted directly and not through the interface, so the popup's own destructor has to
        // take it out of the interface's records and hand the focus back.
        delete held;
        EXPECT_EQ(ui().get_focus_item(), field);
        EXPECT_TRUE(field->is_editing());
        EXPECT_FALSE(field->saw_it_alive) << "its lifetime had not ended when the interface was told";
        EXPECT_EQ(ui().get_active_popup(), nullptr);
        EXPECT_TRUE(ui().get_popups().empty());
        ui().remove_container(top, true);
    }
}

TEST_F(interface_focus_test, an_item_that_ends_without_delete_gets_no_focus_out_and_hands_the_keyboard_to_its_parent)
{
    // Counts the focus_out calls that come up to it from its children.
    class window_probe : public test_container {
    public:
        using test_container::test_container;
        // Counts before passing the call on, so the count holds whatever the base class does with
        // it.
        void focus_out(item* new_focus) override
        {
            ++focus_out_calls;
            test_container::focus_out(new_focus);
        }
        int focus_out_calls = 0;
    };
    auto* top = new window_probe("window", 1);
    ui().insert_container(top);
    {
        // A local, as a member would be: no delete ends it.
        test_item field("field", 2);
        // The window gets the address of a local. Its destructor must take it out of the window's
        // children, or the window would later delete an object that was never allocated.
        top->insert_item(&field);
        ui().set_focus(&field);
        ASSERT_EQ(ui().get_focus_item(), &field);
        // Giving the field the focus has already moved the counters, so they are cleared to count
        // just what the end of the scope causes.
        top->focus_out_calls = 0;
        top->focus_in_calls = 0;
    }
    EXPECT_EQ(top->focus_out_calls, 0) << "the dying item was told the keyboard left it";
    EXPECT_EQ(ui().get_focus_item(), top);
    EXPECT_EQ(top->focus_in_calls, 1);
    EXPECT_TRUE(top->get_children().empty());
    ui().remove_container(top, true);
}

// A press and a release at the point, as the window sends them.
void click_at(wixel_interface& ui, point p, int button = 0)
{
    // The last argument is the state of the button: 0 for down, 1 for up.
    ui.mouse_input(p.x, p.y, button, 0);
    ui.mouse_input(p.x, p.y, button, 1);
}

// A key as the window sends it: down, its character, up.
void type_key(wixel_interface& ui, char c)
{
    // The state is 1 for down and 3 for up. The text comes from the character call between them;
    // the key events alone, as press_key sends them, type nothing.
    ui.keyboard_event(c, 1);
    ui.treat_char_input(c);
    ui.keyboard_event(c, 3);
}

// Reads the position at the time of the call, so the item must already be inserted and placed. An
// item at (20, 60) of 200 by 20 gives (120, 70); odd sizes round down.
point centre_of(const item& it)
{
    return it.global_position() + point{it.width() / 2, it.height() / 2};
}

TEST_F(interface_focus_test, a_field_being_edited_gets_the_keyboard_and_its_caret_back_the_moment_its_boxes_close)
{
    struct case_ {
        const char* what;
        bool modal;
        // Serves twice: its size is the number of boxes to open, its values are the order in which
        // they are answered.
        std::vector<std::size_t> answered;  // the boxes opened, answered with OK in this order
    };
    const case_ cases[] = {
        {"a modal box", true, {0}},
        {"two boxes answered in the order they opened", false, {0, 1}},
        {"two boxes answered the other way round", false, {1, 0}},
    };
    ui().set_screen_size(1280, 720);
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        auto* top = add_top(ui(), 1);
        auto* field = new label("", 2);
        field->set_editable(true);
        field->set_size(200, 20);
        top->insert_item(field);
        // The click alone starts the edit in an editable label, as the a typed next shows. The
        // caret then stands after the a, and that place has to outlive the boxes.
        click_at(ui(), centre_of(*field));
        type_key(ui(), 'a');
        ASSERT_EQ(field->get_name(), "a");

        std::vector<message_box*> boxes;
        for (std::size_t k = 0; k < c.answered.size(); ++k) {
            // The boxes stand side by side, the first at x 300 and the second at x 600, so their
            // buttons can be clicked in either order.
            const point at{300 + 300 * static_cast<std::int32_t>(k), 200};
            boxes.push_back(new message_box("Information", "", 10, at, c.modal, message_box_button{"OK", 0, event(), -1},
                                            nullptr));
            ui().popup(boxes.back(), false);
        }
        // In the order 0, 1 the older box closes while the newer one, which took the focus after
        // it, is still open. In the order 1, 0 each box closes on top of what it covered. Both
        // must end at the field.
        for (const std::size_t k : c.answered)
            click_at(ui(), centre_of(*boxes[k]->get_button_row()->get_children().front()));
        // No frame drawn: the next key finds the field at once.
        EXPECT_EQ(ui().get_focus_item(), field);
        type_key(ui(), 'b');
        EXPECT_TRUE(field->is_editing());
        EXPECT_EQ(field->get_name(), "ab") << "the caret stayed after the a";
        // The frame that deletes the boxes and lifts the lock.
        ui().draw_popups([](container&) {});
        ui().draw_modal_popup([](container&) {});
        ui().remove_container(top, true);
    }
}

TEST_F(interface_focus_test, a_widget_deleted_with_its_pop_up_open_is_not_called_as_the_pop_up_gives_the_keyboard_back)
{
    // The window hears every focus_in that goes through its children, with
    // the item that was given the keyboard.
    class window_probe : public test_container {
    public:
        using test_container::test_container;
        // The focused item is compared by address and never followed, since by the time of the
        // call it may be half destroyed. A null watched counts nothing, so the focus moves that
        // open the editor are left out.
        void focus_in(item* focused) override
        {
            if (focused && focused == watched)
                ++calls_through_watched;
            test_container::focus_in(focused);
        }
        const item* watched = nullptr;
        int calls_through_watched = 0;
    };
    // Four widgets that open a popup of their own. In each the popup ends inside the widget's
    // destructor, when the widget is also the item that had the keyboard before.
    enum class opens { value_editor, label_editor, title_editor, drop_down };
    struct case_ {
        const char* what;
        opens by;
    };
    const case_ cases[] = {
        {"a slider, a number half typed in its value editor", opens::value_editor},
        {"a toggle, its label editor open", opens::label_editor},
        {"a window, its title editor open", opens::title_editor},
        {"a combo, its drop-down open", opens::drop_down},
    };
    ui().set_screen_size(1280, 720);
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        auto* top = new window_probe("window", 1);
        ui().insert_container(top);
        item* dying = nullptr;
        switch (c.by) {
        case opens::value_editor: dying = new slider("", 2, 0.5, 0.0, 1.0); break;
        case opens::label_editor: {
            auto* named = new toggle("name", 2, false);
            named->set_editable(true);
            dying = named;
            break;
        }
        case opens::title_editor: {
            auto* inner = new test_container("inner", 2, 101, true);
            inner->set_title_editable(true);
            inner->set_size(200, 100);
            dying = inner;
            break;
        }
        case opens::drop_down: {
            auto* pick = new combo("", 2);
            pick->entries() = {{"one", 1}, {"two", 2}};
            dying = pick;
            break;
        }
        }
        top->insert_item(dying);
        // Taken after the insertion, because the global position depends on the parent, and kept
        // in a variable because the release further down is sent once the widget no longer exists.
        const point at = dying->global_position() + point{10, 5};
        switch (c.by) {
        case opens::value_editor:
            double_click_at(ui(), at);
            type_key(ui(), '7');
            break;
        case opens::label_editor:
            click_at(ui(), at);
            ui().keyboard_event(vk::f2, 1);
            ui().keyboard_event(vk::f2, 3);
            break;
        case opens::title_editor: double_click_at(ui(), at); break;
        case opens::drop_down:
            // Open while the button is held.
            ui().mouse_input(at.x, at.y, 0, 0);
            break;
        }
        ASSERT_NE(ui().get_active_popup(), nullptr) << "nothing opened";

        // The pop-up closes as the widget's own destructor runs, and gives
        // the keyboard back to what had it.
        top->watched = dying;
        delete dying;
        EXPECT_EQ(top->calls_through_watched, 0) << "focus_in reached it after its destructor began";
        EXPECT_EQ(ui().get_active_popup(), nullptr);
        // The drop-down case still has the button down. The release arrives where the combo used
        // to be and keeps a held button from running into the next case.
        ui().mouse_input(at.x, at.y, 0, 1);
        ui().throw_all_events();
        ui().remove_container(top, true);
        ui().set_focus(nullptr);
    }
}

TEST_F(interface_focus_test, a_window_whose_destructor_has_begun_is_called_no_more_whatever_it_does_as_it_goes)
{
    // Counts the focus calls that reach it once its own destructor has
    // begun, as a widget's would reach members already gone.
    class parting_window : public test_container {
    public:
        // The count lives in the test and is held by reference, since it is read after the window
        // has been deleted.
        parting_window(std::function<void(parting_window&)> parting, int& calls)
            : test_container("window", 1), parting_(std::move(parting)), calls_(calls)
        {
        }
        // The flag goes up before the parting step, so the calls that step causes are counted.
        // While this body runs, virtual calls still reach the overrides below; once it ends, the
        // base destructors run and calls would go to the base versions, uncounted.
        ~parting_window() override
        {
            dying_ = true;
            parting_(*this);
        }
        void focus_in(item* focused) override
        {
            calls_ += dying_ ? 1 : 0;
            test_container::focus_in(focused);
        }
        void focus_out(item* new_focus) override
        {
            calls_ += dying_ ? 1 : 0;
            test_container::focus_out(new_focus);
        }

    private:
        std::function<void(parting_window&)> parting_;
        int& calls_;
        bool dying_ = false;
    };
    struct case_ {
        const char* what;
        bool focus_on_the_child;
        std::function<void(parting_window&)> parting;
    };
    // Declared outside the loop and captured by reference, because the table is built before any
    // case has made its target item.
    test_item* other = nullptr;
    const case_ cases[] = {
        // As a message box deletes its extra item.
        {"it deletes its child, which has the keyboard", true,
         [](parting_window& w) { delete w.get_children().front(); }},
        {"it has the keyboard and hands it on", false,
         [&other](parting_window&) { wixel_interface::current()->set_focus(other); }},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        auto* top = new parting_window(c.parting, calls);
        ui().insert_container(top);
        auto* child = new test_item("child", 2);
        top->insert_item(child);
        // Belongs to no container, so handing the focus to it depends on nothing the dying window
        // owns. The focus is cleared at the end of the case, before this local goes.
        test_item elsewhere("elsewhere", 3);
        other = &elsewhere;
        // The cast gives both branches of the conditional the type item*; a test_item* and a
        // parting_window* have no common type by themselves.
        ui().set_focus(c.focus_on_the_child ? static_cast<item*>(child) : top);

        // Deletes the window, which starts its destructor and with it the parting step.
        ui().remove_container(top, true);
        EXPECT_EQ(calls, 0) << "a focus call reached it after its destructor began";
        // When the child goes first, its parent would normally inherit the keyboard, but the
        // parent is already ending, so nobody gets it. In the other case the item chosen by the
        // window keeps it.
        EXPECT_EQ(ui().get_focus_item(), c.focus_on_the_child ? nullptr : &elsewhere);
        ui().set_focus(nullptr);
    }
}

TEST_F(interface_focus_test, a_second_editor_set_aside_closes_the_first_and_no_key_reaches_it_unseen)
{
    // Slider A's editor stands aside for a box holding slider B; B's editor
    // stands aside for a second box. Only one editor is kept (and drawn)
    // standing aside: A's edit ends, keeping its number as a field does,
    // and the keys never reach it unseen.
    ui().set_screen_size(1280, 720);
    auto* top = add_top(ui(), 1);
    top->set_size(1280, 700);
    auto* first = new slider("", 2, 0.0, 0.0, 100.0);
    // No decimals, so the values compared below are the whole numbers typed.
    first->set_slider_edit_precision(0);
    top->insert_item(first);
    double_click_at(ui(), centre_of(*first));
    ASSERT_TRUE(first->get_value_editor().is_open());
    type_key(ui(), '5');

    auto* second = new slider("", 3, 0.0, 0.0, 100.0);
    second->set_slider_edit_precision(0);
    // The second slider goes into the box as its extra item, so an editor can be opened inside the
    // very box that the first editor is waiting for.
    auto* box = new message_box("Box", "", 10, {300, 200}, false, message_box_button{"OK", 0, event(), -1}, second);
    ui().popup(box, false);
    ASSERT_TRUE(first->get_value_editor().is_open()) << "the first editor waits for the box";
    double_click_at(ui(), centre_of(*second));
    ASSERT_TRUE(second->get_value_editor().is_open());
    type_key(ui(), '7');

    // Placed at x 700, away from the first box at x 300, so the OK buttons of both can be clicked.
    auto* over = new message_box("Over", "", 11, {700, 200}, false, message_box_button{"OK", 0, event(), -1}, nullptr);
    ui().popup(over, false);
    ui().throw_all_events();
    EXPECT_TRUE(second->get_value_editor().is_open()) << "the second editor waits for the box over it";
    EXPECT_FALSE(first->get_value_editor().is_open()) << "two editors stand aside, one of them out of sight";
    EXPECT_EQ(first->value(), 5.0);

    // Each box answered with OK, then a digit and Enter typed: the second
    // number ends, and the keys after the first box find no editor out of
    // sight.
    const auto answer_then_type = [this](message_box& answered, char digit) {
        click_at(ui(), centre_of(*answered.get_button_row()->get_children().front()));
        type_key(ui(), digit);
        ui().keyboard_event(vk::enter, 1);
        ui().keyboard_event(vk::enter, 3);
        ui().throw_all_events();
    };
    answer_then_type(*over, '3');
    // The 7 was typed before the second box opened and the 3 after it closed, so Enter ends a
    // single edit that reads 73.
    EXPECT_EQ(second->value(), 73.0);
    answer_then_type(*box, '9');
    EXPECT_EQ(first->value(), 5.0) << "the keys went to an editor out of sight";
    EXPECT_FALSE(first->get_value_editor().is_open());
    ui().draw_popups([](container&) {});
    ui().remove_container(top, true);
}

// A window drawn with GL, holding a field, something else to click, a
// menu bar, a combo and an item with a row menu: the pop-ups a field
// being edited meets.
class interface_focus_drawn_test : public test::gl_draw_fixture<640, 480> {
protected:
    // The first value stands apart: its box opens before the field is clicked, so it never takes
    // the keyboard from an edit in progress. The others open while the field is being edited.
    enum class opened { box_before_the_click, box, modal_box, menu, drop_down, row_menu };
    enum class closed { ok, enter, escape, click_elsewhere };

    void make_window()
    {
        top_ = new widget("window", 900, true, true, false, {0, 0});
        ui().insert_container(top_);
        top_->set_size(screen_w, screen_h);
        top_->set_position(0, 0);
        // The bar and the row menu are shared items, while the other widgets are plain pointers
        // handed over to the window.
        auto bar = make_shared_item<menu>("", invalid_id);
        auto* file = new contextual_menu("File", 31, nullptr);
        file->insert_item(menu_button("Open", 32));
        bar->insert_item(file);
        top_->set_menu(bar);
        field_ = place(new label("", 2), {20, 60}, {200, 20});
        field_->set_editable(true);
        elsewhere_ = place(new label("elsewhere", 3), {20, 100}, {100, 20});
        pick_ = place(new combo("", 5), {300, 60}, {120, 20});
        pick_->set_skin_type(3);
        pick_->entries() = {{"one", 1}, {"two", 2}};
        pick_->set_selected(0);
        row_ = place(new label("row", 6), {20, 140}, {100, 20});
        auto row_menu = make_shared_item<contextual_menu>("", 40, nullptr);
        row_menu->insert_item(menu_button("Act", 41));
        row_->set_contextual_menu(row_menu);
        number_ = place(new slider("", 7, 0.0, 0.0, 100.0), {20, 180}, {200, 20});
        number_->set_slider_edit_precision(0);
        // Up to three frames, 48 ms on the clock, so the window has been laid out and drawn before
        // a test reads positions from it.
        for (int i = 0; i < 3; ++i)
            step();
    }
    // Every box and menu closed and gone, and the window with them.
    void remove_window()
    {
        // The menus and the active popup go first, while the window they were opened from still
        // exists.
        ui().set_popup(nullptr);
        ui().close_menus();
        // Hiding leaves the boxes in the list. The steps below drop them in later frames, up to
        // 100 of them or 1.6 s, which leaves time for a fade.
        for (container* box : ui().get_popups())
            box->hide();
        ui().remove_container(top_, true);
        for (int i = 0; i < 100 && !ui().get_popups().empty(); ++i)
            step();
        // A failed assertion here returns from this method only; the loop over the cases goes on.
        ASSERT_TRUE(ui().get_popups().empty());
    }
    // Inserts the item first, then sets placement 0 so that the position given next holds within
    // the window instead of being chosen by the layout. Returns the pointer with its own type, so
    // it can go straight into a member.
    template <typename T>
    T* place(T* it, point at, extent size)
    {
        top_->insert_item(it);
        it->set_placement(0);
        it->set_position(at.x, at.y);
        it->set_size(size.width, size.height);
        return it;
    }
    message_box* open_box(bool modal)
    {
        // The last number of each button is the key that answers it, 13 for Enter and 27 for
        // Escape. The Enter and Escape cases rest on these.
        auto* box = new message_box("Question", "Sure?", 50, {300, 250}, modal, message_box_button{"OK", 1, event(), 13},
                                    message_box_button{"Cancel", 0, event(), 27}, nullptr);
        ui().popup(box, false);
        return box;
    }
    // A box, modal or not, or the bar's first menu, opened over the window:
    // the box, if one opened. The other pop-ups are the tests' own.
    message_box* open_pop_up(opened by)
    {
        switch (by) {
        case opened::box: return open_box(false);
        case opened::modal_box: return open_box(true);
        case opened::menu: click_at(ui(), centre_of(*top_->get_menu()->get_children().front())); break;
        default: break;
        }
        // Reached for a menu as well: it is then the interface's active popup, and callers must
        // look there when they get null.
        return nullptr;
    }
    // The box, or else the open menu, closed as the user does it: OK or the
    // first entry, Enter, Escape, or a click elsewhere on the window.
    void close_pop_up(closed how, message_box* box)
    {
        switch (how) {
        case closed::ok:
            // Without a box the active popup is taken to be a contextual menu, and the cast does
            // not check it. Callers first assert that something is open, and the drop-down case
            // closes by OK in its own way without coming here.
            click_at(ui(), centre_of(box ? *box->get_button_row()->get_children().front()
                                         : *static_cast<contextual_menu*>(ui().get_active_popup())
                                                ->get_entries()
                                                ->get_children()
                                                .front()));
            break;
        case closed::enter: press_key(vk::enter); break;
        case closed::escape: press_key(vk::escape); break;
        case closed::click_elsewhere: click_at(ui(), centre_of(*elsewhere_)); break;
        }
    }

    // Walks from the focused item up through its parents. The box itself counts as inside, and
    // with no focus the loop does not run and the answer is false.
    bool focus_inside(const container& box) const
    {
        for (const item* it = ui_->get_focus_item(); it; it = it->get_parent())
            if (it == &box)
                return true;
        return false;
    }
    // Sends no character, unlike type_key, so it suits keys that act rather than write.
    void press_key(int key)
    {
        ui().keyboard_event(key, 1);
        ui().keyboard_event(key, 3);
    }
    // 16 ms on the clock, and the frame when one is wanted; true when drawn.
    bool step()
    {
        // The clock moves even when no frame is drawn, so anything waiting for a time can come due
        // and ask for one.
        platform_.now_ms += 16;
        if (!ui().frame_wanted())
            return false;
        render();
        return true;
    }
    // Once fades and the pointer's rest are behind: the frames of 2 s.
    int frames_at_rest()
    {
        // 125 steps of 16 ms make 2 s. The first 2 s are thrown away and the next 2 s counted. A
        // window at rest gives 0, whereas a turning caret keeps asking for frames.
        for (int i = 0; i < 125; ++i)
            step();
        int frames = 0;
        for (int i = 0; i < 125; ++i)
            frames += step() ? 1 : 0;
        return frames;
    }

    // Filled in by make_window for each case. After remove_window they point at a window that has
    // been deleted and must not be used until the next make_window.
    widget* top_ = nullptr;
    label* field_ = nullptr;
    label* elsewhere_ = nullptr;
    combo* pick_ = nullptr;
    label* row_ = nullptr;
    slider* number_ = nullptr;
};

TEST_F(interface_focus_drawn_test, a_field_being_edited_gets_the_keyboard_back_or_stops_editing_whatever_pop_up_it_meets)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    struct case_ {
        const char* what;
        opened by;
        closed how;
        bool keeps_editing;  // else the click that opened it moved the focus on
    };
    const case_ cases[] = {
        {"a box open before the click, OK", opened::box_before_the_click, closed::ok, true},
        {"a box open before the click, Enter after a click on it", opened::box_before_the_click, closed::enter, true},
        {"a box open before the click, Escape after a click on it", opened::box_before_the_click, closed::escape,
         true},
        {"a box open before the click, a click elsewhere", opened::box_before_the_click, closed::click_elsewhere,
         false},
        {"a box opened while editing, OK", opened::box, closed::ok, true},
        {"a box opened while editing, Enter", opened::box, closed::enter, true},
        {"a box opened while editing, Escape", opened::box, closed::escape, true},
        {"a box opened while editing, a click elsewhere", opened::box, closed::click_elsewhere, false},
        // The window takes no click while a modal box is open.
        {"a modal box, OK", opened::modal_box, closed::ok, true},
        {"a modal box, Enter", opened::modal_box, closed::enter, true},
        {"a modal box, Escape", opened::modal_box, closed::escape, true},
        // Enter chooses nothing in a menu.
        {"a menu, an entry", opened::menu, closed::ok, true},
        {"a menu, Escape", opened::menu, closed::escape, true},
        {"a menu, a click elsewhere", opened::menu, closed::click_elsewhere, false},
        // The press on the combo or on the row takes the focus first.
        {"a drop-down, an entry", opened::drop_down, closed::ok, false},
        {"a drop-down, Enter", opened::drop_down, closed::enter, false},
        {"a drop-down, Escape", opened::drop_down, closed::escape, false},
        {"a drop-down, a click elsewhere", opened::drop_down, closed::click_elsewhere, false},
        {"a row menu, an entry", opened::row_menu, closed::ok, false},
        {"a row menu, Escape", opened::row_menu, closed::escape, false},
        {"a row menu, a click elsewhere", opened::row_menu, closed::click_elsewhere, false},
    };
    // Being a lambda that returns nothing, it can hold assertions: a failed one leaves the lambda
    // only, and remove_window still runs before the next case.
    const auto run = [&](const case_& c) {
        // In no case a caret without the keyboard: while the field waits
        // for it, nothing on the window moves.
        const auto no_caret_without_the_keyboard = [this] {
            // An edit that has ended or has the keyboard needs no check. The check itself moves
            // the clock on by 4 s, so fades are over when the case continues.
            if (field_->is_editing() && !field_->has_focus()) {
                EXPECT_EQ(frames_at_rest(), 0) << "a caret turns without the keyboard";
            }
        };
        message_box* box = nullptr;
        // The click on the field that follows takes the focus away from this box, which stays
        // open.
        if (c.by == opened::box_before_the_click)
            box = open_box(false);
        click_at(ui(), centre_of(*field_));
        type_key(ui(), 'a');
        type_key(ui(), 'b');
        ASSERT_EQ(field_->get_name(), "ab");

        switch (c.by) {
        case opened::box_before_the_click: break;
        case opened::drop_down:
            // Open while the button is held: the release chooses.
            ui().mouse_input(centre_of(*pick_).x, centre_of(*pick_).y, 0, 0);
            break;
        case opened::row_menu: click_at(ui(), centre_of(*row_), 2); break;
        default: box = open_pop_up(c.by); break;
        }
        ASSERT_TRUE(box || ui().get_active_popup()) << "nothing opened";
        no_caret_without_the_keyboard();

        // Enter and Escape reach a box that was open before only once it has the focus.
        if (box && (c.how == closed::enter || c.how == closed::escape) && !focus_inside(*box))
            click_at(ui(), centre_of(*box->get_children().front()));
        // A drop-down held open chooses, or closes, where the button is let go.
        const bool held = c.by == opened::drop_down;
        // The combo itself is the default place for the release: with Enter or Escape the key has
        // already closed the list, and the button is still down over the combo.
        point let_go = centre_of(*pick_);
        if (held && c.how == closed::ok)
            let_go = centre_of(*pick_->get_combo_list()->get_list_items().back());
        else if (held && c.how == closed::click_elsewhere)
            let_go = centre_of(*elsewhere_);
        else
            close_pop_up(c.how, box);
        if (held) {
            // First a move with no button, so the pointer is over the target, then the release
            // that chooses or closes.
            ui().mouse_input(let_go.x, let_go.y, -1, -1);
            ui().mouse_input(let_go.x, let_go.y, 0, 1);
        }
        EXPECT_EQ(ui().get_active_popup(), nullptr) << "still open";
        // A click elsewhere does not close a box; it only moves the focus, so nothing is expected
        // of its visibility then.
        if (box && c.how != closed::click_elsewhere) {
            EXPECT_FALSE(box->visible()) << "still open";
        }
        no_caret_without_the_keyboard();

        // Two keys rather than one, to show the caret's place as well: an edit that goes on reads
        // abcd, and one that has ended stays at ab because the keys find no field.
        type_key(ui(), 'c');
        type_key(ui(), 'd');
        if (c.keeps_editing) {
            EXPECT_EQ(ui().get_focus_item(), field_);
            EXPECT_TRUE(field_->is_editing());
            EXPECT_EQ(field_->get_name(), "abcd") << "the keys went elsewhere, or the caret moved";
        } else {
            EXPECT_FALSE(field_->is_editing());
            EXPECT_EQ(field_->get_name(), "ab");
            EXPECT_EQ(frames_at_rest(), 0) << "the window does not rest";
        }
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window, so no text, focus or open popup is carried over from the
        // case before.
        make_window();
        run(c);
        remove_window();
    }
}

TEST_F(interface_focus_drawn_test, a_number_half_typed_in_a_sliders_editor_waits_through_a_box_or_a_menu)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    struct case_ {
        const char* what;
        opened by;
        closed how;
        double value;  // after 5, the pop-up, its closing, 3 and Enter
    };
    const case_ cases[] = {
        {"a box open before the editor, OK", opened::box_before_the_click, closed::ok, 53},
        {"a box opened while editing, OK", opened::box, closed::ok, 53},
        {"a box opened while editing, Enter", opened::box, closed::enter, 53},
        {"a box opened while editing, Escape", opened::box, closed::escape, 53},
        // The click ends the edit and keeps its text, as in any field.
        {"a box opened while editing, a click elsewhere", opened::box, closed::click_elsewhere, 5},
        {"a modal box, OK", opened::modal_box, closed::ok, 53},
        {"a modal box, Enter", opened::modal_box, closed::enter, 53},
        {"a modal box, Escape", opened::modal_box, closed::escape, 53},
        {"a menu, an entry", opened::menu, closed::ok, 53},
        {"a menu, Escape", opened::menu, closed::escape, 53},
        {"a menu, a click elsewhere", opened::menu, closed::click_elsewhere, 5},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        make_window();
        message_box* box = c.by == opened::box_before_the_click ? open_box(false) : nullptr;
        // The double click opens the editor on the slider, which starts at 0. Its value must stay
        // 0 while 5 is only typed and not yet entered.
        double_click_at(ui(), centre_of(*number_));
        ASSERT_TRUE(number_->get_value_editor().is_open());
        type_key(ui(), '5');
        if (c.by != opened::box_before_the_click)
            box = open_pop_up(c.by);
        ASSERT_TRUE(box || ui().get_active_popup()) << "nothing opened";
        EXPECT_EQ(number_->value(), 0.0) << "the half-typed number was taken";
        // An editor waiting without the keyboard shows no turning caret.
        if (ui().get_focus_item() != number_->get_value_editor().get_label()) {
            EXPECT_EQ(frames_at_rest(), 0);
        }

        close_pop_up(c.how, box);
        EXPECT_EQ(ui().get_active_popup(), nullptr) << "still open";
        // An edit that waited goes on from 5 to 53 and Enter takes it. After a click elsewhere the
        // edit has already ended with 5, and neither the 3 nor Enter finds an editor.
        type_key(ui(), '3');
        press_key(vk::enter);
        EXPECT_EQ(number_->value(), c.value);
        EXPECT_FALSE(number_->get_value_editor().is_open());
        remove_window();
    }
}

TEST_F(interface_focus_drawn_test, a_press_on_a_menu_bar_that_opens_no_menu_leaves_the_keyboard_with_the_field)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    make_window();
    click_at(ui(), centre_of(*field_));
    type_key(ui(), 'a');
    // The bar's empty end, right of its entries.
    const auto bar = top_->get_menu();
    // 10 from the right end and halfway down: within the bar but past File, its one entry.
    click_at(ui(), bar->global_position() + point{bar->width() - 10, bar->height() / 2});
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    type_key(ui(), 'b');
    EXPECT_EQ(ui().get_focus_item(), field_);
    EXPECT_TRUE(field_->is_editing());
    EXPECT_EQ(field_->get_name(), "ab") << "the key went to the bar";
    remove_window();
}

TEST_F(interface_focus_test, a_box_opens_centred_in_the_window_or_its_largest_part_on_one_screen)
{
    using screens = std::vector<wixel_interface::screen_rect>;
    // The screens are given relative to the window, so one that starts left of or above it has
    // negative coordinates. The centre is relative to the window too.
    struct centring {
        extent window;
        screens told;
        point centre;
    };
    // Untold, 3840 by 1080 counts as two screens of 1920, so the box is centred at 960; 2880 by
    // 1080 likewise at 1440 / 2 = 720. In the last case the first screen ends at -1700 + 1920 =
    // 220, so 220 of the window lies on it and 780 on the second, and the centre is 220 + 780 / 2
    // = 610. Two equal halves give the first screen.
    const centring cases[] = {
        // Screens not told: a window as wide as two screens side by side is
        // taken for them.
        {{1280, 720}, {}, {640, 360}},
        {{2560, 1440}, {}, {1280, 720}},
        {{3840, 1080}, {}, {960, 540}},
        {{2880, 1080}, {}, {720, 540}},  // within 0.1 of 8/3
        // Told: a wide window on one screen is one window.
        {{1609, 481}, {{-120, -120, 1920, 1080}}, {804, 240}},
        {{1900, 700}, {{0, 0, 1920, 1080}}, {950, 350}},
        {{2880, 1080}, {{-100, 0, 3840, 1080}}, {1440, 540}},
        // Told: one spanning two screens opens its box on its larger part.
        {{3840, 1080}, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {960, 540}},
        {{1000, 600}, {{-1700, 0, 1920, 1080}, {220, 0, 1920, 1080}}, {610, 300}},
    };
    for (const centring& c : cases) {
        ui().set_screen_size(c.window.width, c.window.height);
        ui().set_screens(c.told);
        auto* box = new message_box("Confirmation Box", "Quit ?", 1, {0, 0}, true, {"Yes", 1, event(), 13},
                                    {"Cancel", 0, event(), 27}, nullptr);
        ui().popup(box, true);
        // The box takes its size from its content, so its centre is compared and not its corner.
        const point centre = box->position() + point{box->width() / 2, box->height() / 2};
        EXPECT_EQ(centre, c.centre) << c.window.width << " x " << c.window.height << ", " << c.told.size()
                                    << " screens told";
        EXPECT_EQ(box->get_placement(), 0);
        // Answers with the key of Cancel, so the modal box is closed before the next case opens
        // its own.
        box->key_event(27, 1);
    }
    ui().set_screens({});
}

TEST_F(interface_focus_test, get_item_searches_everything_checks_the_type_and_caches_the_top_container)
{
    auto* back = add_top(ui(), 1);
    auto* front = add_top(ui(), 2);
    // In this test the name stands for a plain item with type 4 and hides the slider class.
    auto* slider = new test_item("slider", 10, 4);
    back->insert_item(slider);
    // A type of 0 accepts any type; any other value must be the item's own, as the two calls after
    // this show with 4 and 12.
    EXPECT_EQ(ui().get_item(10, 0), slider);
    // The lookup has noted that item 10 is found under top container 1: the cache holds the id of
    // the container, not a pointer to the item.
    EXPECT_EQ(access::lookup_cache(ui()).at(10), 1);
    EXPECT_EQ(ui().get_item(10, 4), slider);
    EXPECT_EQ(ui().get_item(10, 12), nullptr) << "wrong type";
    EXPECT_EQ(ui().get_item(2, 0), front);
    EXPECT_EQ(ui().get_item(invalid_id, 0), nullptr);
    EXPECT_EQ(ui().get_item(99, 0), nullptr);
    EXPECT_EQ(ui().get_top_container_id(10), 1);
    EXPECT_EQ(ui().get_top_container_id(99), invalid_id);

    slider->set_string_id("s");
    // The overload with a string wants both ids to match, so the right number with another string
    // finds nothing.
    EXPECT_EQ(ui().get_item(10, "s", 0), slider);
    EXPECT_EQ(ui().get_item(10, "t", 0), nullptr);

    test_container popup("popup", 20);
    auto* row = new test_item("row", 21);
    popup.insert_item(row);
    // The popup is not a top container, so its row is found only because the search covers the
    // active popup too. The pointer is cleared again before the local popup is destroyed.
    access::active_popup(ui()) = &popup;
    EXPECT_EQ(ui().get_item(21, 0), row);
    access::active_popup(ui()) = nullptr;
}

TEST_F(interface_focus_test, row_colours_alternate_over_visible_rows_without_separators)
{
    test_container list("list", 1);
    std::vector<test_item*> rows;
    // The 22 in the middle is the separator among rows of type 14.
    for (std::int32_t type : {14, 14, 22, 14, 14})
        rows.push_back(new test_item("row", invalid_id, type));
    for (test_item* row : rows)
        list.insert_item(row);
    rows[3]->set_visible(false);
    const auto dark = wixel_interface::dark_row_grey;
    const auto light = wixel_interface::light_row_grey;
    // Counted rows are 0, 1 and 4, since 2 is the separator and 3 is hidden. They take dark,
    // light, dark, so row 4 is dark as the third in the count.
    EXPECT_EQ(ui().get_row_color(rows[0]), dark);
    EXPECT_EQ(ui().get_row_color(rows[1]), light);
    EXPECT_EQ(ui().get_row_color(rows[3]), dark) << "an invisible row";
    EXPECT_EQ(ui().get_row_color(rows[4]), dark) << "the separator and the hidden row do not count";
    EXPECT_EQ(ui().get_row_color(nullptr), dark);
    // With no parent there are no rows to count, and the answer is the dark grey, as for null.
    test_item orphan("orphan");
    EXPECT_EQ(ui().get_row_color(&orphan), dark);
}

TEST_F(interface_focus_test, f3_moves_containers_back_inside_the_window)
{
    ui().set_screen_size(1280, 720);
    // With a window of 1280 by 720 and a container of 100 by 50, x may reach 1280 - 100 = 1180 and
    // y 720 - 50 = 670. Each axis is corrected by itself, and a container already inside does not
    // move.
    const std::pair<point, point> cases[] = {
        {{-50, 100}, {0, 100}},
        {{1250, 100}, {1180, 100}},
        {{10, -5}, {10, 0}},
        {{10, 700}, {10, 670}},
        {{10, 10}, {10, 10}},
    };
    for (const auto& [from, to] : cases) {
        auto* top = add_top(ui(), 1);
        top->set_auto_resize(false);
        top->set_size(100, 50);
        top->set_position(from.x, from.y);
        ui().keyboard_event(vk::f3, 1);
        ui().keyboard_event(vk::f3, 3);
        EXPECT_EQ(top->position(), to) << from.x << ", " << from.y;
        ui().remove_container(top, true);
    }
}

TEST_F(interface_focus_test, f3_keeps_the_title_bar_of_a_window_taller_than_the_window_in_it)
{
    ui().set_screen_size(300, 200);
    // The container is 350 by 500 in a window of 300 by 200, so it fits on neither axis. The top
    // left corner wins: aligning the far edge would give (-50, -300) and put the title bar out of
    // reach.
    const point froms[] = {{10, 150}, {10, -500}, {-40, 20}};
    for (const point& from : froms) {
        auto* top = add_top(ui(), 1);
        top->set_bar_visible(true);
        top->set_auto_resize(false);
        top->set_size(350, 500);
        top->set_position(from.x, from.y);
        ui().keyboard_event(vk::f3, 1);
        ui().keyboard_event(vk::f3, 3);
        EXPECT_EQ(top->position(), (point{0, 0})) << from.x << ", " << from.y;
        ui().remove_container(top, true);
    }
}

TEST_F(interface_focus_test, a_box_opened_at_the_pointer_by_the_windows_edge_opens_whole_inside_it)
{
    ui().set_screen_size(1280, 720);
    struct case_ {
        const char* what;
        point at;
    };
    const case_ cases[] = {
        {"by the right edge", {1270, 300}},
        {"by the bottom edge", {300, 715}},
        {"above the top", {300, -40}},
        {"left of the left edge", {-900, 300}},
    };
    for (const auto& c : cases) {
        auto* box = new message_box("Confirmation Box", "Sure?", invalid_id, c.at, true,
                                    message_box_button{"OK", 1, event(), 13},
                                    message_box_button{"Cancel", 0, event(), 27}, nullptr);
        // With false the box is not centred, so what moves it is the rule that it must open inside
        // the window.
        ui().popup(box, false);
        const point p = box->position();
        const extent bar = box->bar_size();
        EXPECT_TRUE(p.y >= 0 && p.y + bar.height <= 720) << c.what << ": " << p.y;
        // The part of the bar inside the window, from its right end cut at 1280 back to its left
        // end cut at 0. A bar 200 wide left at x 1270 would show only 1280 - 1270 = 10.
        EXPECT_GE(std::min(p.x + bar.width, 1280) - std::max(p.x, 0), reachable_bar_width) << c.what << ": " << p.x;
        // Its answers too.
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + box->width() <= 1280 && p.y + box->height() <= 720)
            << c.what << ": " << p.x << ", " << p.y << ", " << box->width() << " x " << box->height();
        box->key_event(27, 1);
    }
}

TEST_F(interface_focus_test, maximising_fills_the_chosen_screen_and_restoring_takes_the_old_place_back)
{
    std::vector<event> seen;
    ui().set_callback([&seen](event& e) { seen.push_back(e); });
    ui().set_screen_size(3840, 1080);
    auto* top = add_top(ui(), 1);
    top->set_auto_resize(false);
    top->set_size(300, 200);
    top->set_position(100, 100);
    ui().maximize(top, 0);
    EXPECT_EQ(top->size(), (extent{300, 200})) << "no screens known: nothing happens";

    top->set_maximizable(true);
    // The second screen is taller, 1200 against 1080, which makes it the largest.
    ui().set_screens({{0, 0, 1920, 1080}, {1920, 0, 1920, 1200}});
    ui().maximize(top, 0);
    // The container stood at (100, 100), on the first screen, so 0 goes by size and not by where
    // the container is.
    EXPECT_EQ(top->position(), (point{1920, 0})) << "the largest screen";
    EXPECT_EQ(top->size(), (extent{1920, 1200}));
    EXPECT_TRUE(top->is_maximized());

    ui().restore_maximized(top, 0);
    EXPECT_EQ(top->position(), (point{100, 100}));
    EXPECT_EQ(top->size(), (extent{300, 200}));
    EXPECT_FALSE(top->is_maximized());

    // The container is back on the first screen, so one further is the second. The -1 below would
    // be the screen before the first, and the call leaves the container as it is.
    ui().maximize(top, 1);  // the screen after the nearest one
    EXPECT_EQ(top->position(), (point{1920, 0}));
    ui().restore_maximized(top, 0);
    ui().maximize(top, -1);  // before the first: none
    EXPECT_FALSE(top->is_maximized());

    ui().throw_all_events();
    // Two maximisings and two restorings. The call made without screens and the one with -1
    // changed nothing and sent nothing.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].event_type, 9);
    // The event carries the new size, width in a_data and height in b_data.
    EXPECT_EQ(seen[0].a_data, 1920.0);
    EXPECT_EQ(seen[0].b_data, 1200.0);
}

TEST_F(interface_focus_test, a_maximise_request_event_maximises_its_top_container)
{
    auto* top = add_top(ui(), 1);
    top->set_maximizable(true);
    top->set_auto_resize(false);
    ui().set_screen_size(1920, 1080);
    ui().set_screens({{0, 0, 1920, 1080}});
    event request;
    request.id = 1;
    // The interface acts on this event itself: 37 maximises the top container with the event's id
    // and 46 restores it. It happens within throw_event, with no need for throw_all_events.
    request.event_type = 37;
    ui().throw_event(request);
    EXPECT_TRUE(top->is_maximized());
    request.event_type = 46;
    ui().throw_event(request);
    EXPECT_FALSE(top->is_maximized());
}

}  // namespace
}  // namespace kelo::wixel
