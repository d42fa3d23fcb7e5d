#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;
using access = wixel_interface::state_access;
using interface_focus_test = test::wixel_fixture;

class modal_box : public test_container {
public:
    using test_container::test_container;
    bool is_modal() const override { return modal; }
    bool modal = true;
};

test_container* add_top(wixel_interface& ui, std::int32_t id)
{
    auto* top = new test_container("top", id);
    ui.insert_container(top);
    return top;
}

TEST_F(interface_focus_test, inserting_a_container_twice_shows_it_without_a_second_entry)
{
    auto* top = add_top(ui(), 1);
    top->set_position(40, 300);
    EXPECT_EQ(top->position(), (point{40, 300}));
    top->hide();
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

    ui().set_foreground_container(1);
    EXPECT_EQ(ui().get_top_containers(), (std::vector<container*>{front, back}));
    EXPECT_EQ(ui().get_focus_item(), back);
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
    box->set_auto_resize(false);
    box->set_size(200, 100);
    ui().set_screen_size(1280, 720);
    ui().popup(box, true);
    EXPECT_EQ(ui().get_focus_item(), box);
    EXPECT_FALSE(field->has_focus());
    EXPECT_TRUE(ui().is_focus_locked());
    EXPECT_EQ(box->position(), (point{540, 310}));
    ui().set_focus(nullptr);
    EXPECT_EQ(ui().get_focus_item(), box) << "null focus refused under the lock";

    ui().popup(box, false);
    EXPECT_EQ(ui().get_popups().size(), 1u) << "owned once";

    auto* plain = new modal_box("plain", 4);
    plain->modal = false;
    ui().popup(plain, false);
    EXPECT_FALSE(ui().is_focus_locked());
    EXPECT_EQ(ui().get_focus_item(), plain);
}

TEST_F(interface_focus_test, a_replaced_active_popup_is_hidden_and_says_so)
{
    std::vector<event> seen;
    ui().set_callback([&seen](event& e) { seen.push_back(e); });
    test_container first("first", 5, 24);
    test_container second("second", 6, 24);
    ui().set_popup(&first);
    EXPECT_EQ(ui().get_focus_item(), &first);
    ui().set_popup(&second);
    EXPECT_FALSE(first.visible());
    EXPECT_TRUE(second.visible());
    EXPECT_EQ(ui().get_active_popup(), &second);
    ui().set_popup(nullptr);
    ui().throw_all_events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event_type, 23);
    EXPECT_EQ(seen[0].id, 5);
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

    ui().set_focus(entry);
    ui().set_focus(menu);
    EXPECT_TRUE(menu->visible()) << "the focus moved within";

    // A drop-down opened from inside the menu keeps it open.
    test_container dropdown("dropdown", 4);
    dropdown.set_parent(entry);
    access::active_popup(ui()) = &dropdown;
    ui().set_focus(&dropdown);
    EXPECT_TRUE(menu->visible());
    access::active_popup(ui()) = nullptr;
    dropdown.set_parent(nullptr);

    ui().set_focus(menu);
    ui().set_focus(other);
    EXPECT_FALSE(menu->visible());
}

TEST_F(interface_focus_test, a_closed_box_gives_the_focus_back_to_what_had_it_unless_a_click_took_it_elsewhere)
{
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
        if (c.step == meanwhile::field_deleted)
            top->remove_item(field, true);
        if (c.step == meanwhile::a_second_box_over_it) {
            auto* over = new test_container("over", 6);
            ui().popup(over, false);
            box->hide();
            frame();
            over->hide();
        } else {
            box->hide();
        }
        if (c.step == meanwhile::replaced_by_a_second_box) {
            auto* second = new test_container("second", 5);
            ui().popup(second, false);
            frame();
            EXPECT_EQ(ui().get_focus_item(), second);
            second->hide();
        }
        frame();
        const item* focused = ui().get_focus_item();
        EXPECT_EQ(focused ? focused->get_name() : "", c.focused_after);
        ui().remove_container(top, true);
        ui().set_focus(nullptr);
    }
}

// A press and a release at the point, as the window sends them.
void click_at(wixel_interface& ui, point p)
{
    ui.mouse_input(p.x, p.y, 0, 0);
    ui.mouse_input(p.x, p.y, 0, 1);
}

// A key as the window sends it: down, its character, up.
void type_key(wixel_interface& ui, char c)
{
    ui.keyboard_event(c, 1);
    ui.treat_char_input(c);
    ui.keyboard_event(c, 3);
}

point centre_of(const item& it)
{
    return it.global_position() + point{it.width() / 2, it.height() / 2};
}

TEST_F(interface_focus_test, a_field_being_edited_gets_the_keyboard_and_its_caret_back_the_moment_its_boxes_close)
{
    struct case_ {
        const char* what;
        bool modal;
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
        click_at(ui(), centre_of(*field));
        type_key(ui(), 'a');
        ASSERT_EQ(field->get_name(), "a");

        std::vector<message_box*> boxes;
        for (std::size_t k = 0; k < c.answered.size(); ++k) {
            const point at{300 + 300 * static_cast<std::int32_t>(k), 200};
            boxes.push_back(new message_box("Information", "", 10, at, c.modal, message_box_button{"OK", 0, event(), -1},
                                            nullptr));
            ui().popup(boxes.back(), false);
        }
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

TEST_F(interface_focus_test, centring_uses_the_left_screen_of_a_side_by_side_pair)
{
    const std::pair<extent, point> cases[] = {
        {{3840, 1080}, {960, 540}},  // two 16:9 screens
        {{2560, 1440}, {1280, 720}},
        {{2880, 1080}, {720, 540}},  // within 0.1 of 8/3
        {{1280, 720}, {640, 360}},
    };
    for (const auto& [screen, centre] : cases) {
        ui().set_screen_size(screen.width, screen.height);
        test_container box("box", 1);
        box.set_auto_resize(false);
        box.set_size(100, 50);
        ui().set_item_centered(&box);
        EXPECT_EQ(box.position() + point({50, 25}), centre) << screen.width << " x " << screen.height;
        EXPECT_EQ(box.get_placement(), 0);
    }
}

TEST_F(interface_focus_test, get_item_searches_everything_checks_the_type_and_caches_the_top_container)
{
    auto* back = add_top(ui(), 1);
    auto* front = add_top(ui(), 2);
    auto* slider = new test_item("slider", 10, 4);
    back->insert_item(slider);
    EXPECT_EQ(ui().get_item(10, 0), slider);
    EXPECT_EQ(access::lookup_cache(ui()).at(10), 1);
    EXPECT_EQ(ui().get_item(10, 4), slider);
    EXPECT_EQ(ui().get_item(10, 12), nullptr) << "wrong type";
    EXPECT_EQ(ui().get_item(2, 0), front);
    EXPECT_EQ(ui().get_item(invalid_id, 0), nullptr);
    EXPECT_EQ(ui().get_item(99, 0), nullptr);
    EXPECT_EQ(ui().get_top_container_id(10), 1);
    EXPECT_EQ(ui().get_top_container_id(99), invalid_id);

    slider->set_string_id("s");
    EXPECT_EQ(ui().get_item(10, "s", 0), slider);
    EXPECT_EQ(ui().get_item(10, "t", 0), nullptr);

    test_container popup("popup", 20);
    auto* row = new test_item("row", 21);
    popup.insert_item(row);
    access::active_popup(ui()) = &popup;
    EXPECT_EQ(ui().get_item(21, 0), row);
    access::active_popup(ui()) = nullptr;
}

TEST_F(interface_focus_test, row_colours_alternate_over_visible_rows_without_separators)
{
    test_container list("list", 1);
    std::vector<test_item*> rows;
    for (std::int32_t type : {14, 14, 22, 14, 14})
        rows.push_back(new test_item("row", invalid_id, type));
    for (test_item* row : rows)
        list.insert_item(row);
    rows[3]->set_visible(false);
    const auto dark = wixel_interface::dark_row_grey;
    const auto light = wixel_interface::light_row_grey;
    EXPECT_EQ(ui().get_row_color(rows[0]), dark);
    EXPECT_EQ(ui().get_row_color(rows[1]), light);
    EXPECT_EQ(ui().get_row_color(rows[3]), dark) << "an invisible row";
    EXPECT_EQ(ui().get_row_color(rows[4]), dark) << "the separator and the hidden row do not count";
    EXPECT_EQ(ui().get_row_color(nullptr), dark);
    test_item orphan("orphan");
    EXPECT_EQ(ui().get_row_color(&orphan), dark);
}

TEST_F(interface_focus_test, bring_into_view_moves_containers_back_inside_the_window)
{
    ui().set_screen_size(1280, 720);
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
        ui().bring_into_view();
        EXPECT_EQ(top->position(), to) << from.x << ", " << from.y;
        ui().remove_container(top, true);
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
    ui().set_screens({{0, 0, 1920, 1080}, {1920, 0, 1920, 1200}});
    ui().maximize(top, 0);
    EXPECT_EQ(top->position(), (point{1920, 0})) << "the largest screen";
    EXPECT_EQ(top->size(), (extent{1920, 1200}));
    EXPECT_TRUE(top->is_maximized());

    ui().restore_maximized(top, 0);
    EXPECT_EQ(top->position(), (point{100, 100}));
    EXPECT_EQ(top->size(), (extent{300, 200}));
    EXPECT_FALSE(top->is_maximized());

    ui().maximize(top, 1);  // the screen after the nearest one
    EXPECT_EQ(top->position(), (point{1920, 0}));
    ui().restore_maximized(top, 0);
    ui().maximize(top, -1);  // before the first: none
    EXPECT_FALSE(top->is_maximized());

    ui().throw_all_events();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].event_type, 9);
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
    request.event_type = 37;
    ui().throw_event(request);
    EXPECT_TRUE(top->is_maximized());
    request.event_type = 46;
    ui().throw_event(request);
    EXPECT_FALSE(top->is_maximized());
}

}  // namespace
}  // namespace kelo::wixel
