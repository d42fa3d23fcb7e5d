/*
 * Checks when a toggle flips, what it reports, how its label is fitted and edited, and how its
 * geometry and vertices come out. Most tests feed hand-built mouse records straight to a toggle
 * that has no parent; those on the input fixture go through the interface instead, which brings in
 * focus and routing. In both cases events are queued and delivered later, so the checks come after
 * the queue has run. The label editor is a pop-up with one label inside, so its tests also watch
 * the interface's active pop-up and focus.
 */
#include "kelo/gl/ui/wixel/toggle.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/ui_input.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace kelo::wixel {
namespace {

using access = wixel_interface::state_access;

using test::double_click;
using test::drag;
using test::press;
using test::release;

// The local and the global position are the same, which fits a toggle without a parent at the
// origin. Button 0 is the left one.
mouse_state pointer_on_toggle(std::int32_t state, point local, std::int32_t button = 0)
{
    mouse_state m;
    m.state = state;
    m.button = button;
    m.local_position = local;
    m.position = local;
    return m;
}

class toggle_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        // The base version creates the interface, so it has to run before a callback can be set on
        // it.
        test::wixel_fixture::SetUp();
        ui().set_callback([this](event& e) { events_.push_back(e); });
    }

    // Delivers the queued events through the callback and returns them, leaving events_ empty for
    // the next call.
    std::vector<event> run()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }

    std::vector<event> events_;
};

struct toggle_step {
    std::int32_t state;
    point local;
};

TEST_F(toggle_test, mouse_sequences_flip_the_value_as_often_as_they_click)
{
    struct case_ {
        const char* name;
        bool on_press;
        std::vector<toggle_step> steps;
        int flips;
    };
    // Without on_press the flip comes at the release and depends on where the pointer is then, so
    // leaving and coming back still counts. With on_press the flip has already happened at the
    // press. In the double-click case the first click gives the one flip, and the second release
    // must add none.
    const case_ cases[] = {
        {"press and release inside", false, {{press, {5, 5}}, {release, {5, 5}}}, 1},
        {"dragged out and released outside", false, {{press, {5, 5}}, {drag, {300, 5}}, {release, {300, 5}}}, 0},
        {"dragged out and back", false, {{press, {5, 5}}, {drag, {300, 5}}, {drag, {5, 5}}, {release, {5, 5}}}, 1},
        {"on the press, the release does nothing", true, {{press, {5, 5}}, {release, {5, 5}}}, 1},
        {"a double click flips nothing more", false,
         {{press, {5, 5}}, {release, {5, 5}}, {double_click, {5, 5}}, {release, {5, 5}}}, 1},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        toggle t("t", 4, false);
        t.set_size(100, 20);
        t.set_action_on_mouse_down(c.on_press);
        for (const toggle_step& s : c.steps) {
            mouse_state m = pointer_on_toggle(s.state, s.local);
            // The toggle takes each record of the sequence, even the drags and releases outside
            // its bounds, since the press began on it.
            EXPECT_TRUE(t.mouse_event(m));
        }
        const std::vector<event> events = run();
        ASSERT_EQ(static_cast<int>(events.size()), c.flips);
        EXPECT_EQ(t.value(), c.flips % 2 == 1);
        for (const event& e : events) {
            EXPECT_EQ(e.type, 3);
            EXPECT_EQ(e.event_type, 12);
            EXPECT_EQ(e.id, 4);
            EXPECT_EQ(e.b_value, t.value());
            EXPECT_EQ(e.value_type, event::value_none);
        }
    }
}

// Presses and releases as the window sends them, through the interface.
class toggle_input_test : public test::input_fixture {
};

TEST_F(toggle_input_test, a_toggle_flips_only_on_a_press_that_began_on_it)
{
    struct case_ {
        const char* what;
        bool focus_locked;  // a modal window keeps the focus on the toggle
        const char* pressed_on;
        const char* released_on;
        int flips;
    };
    const case_ cases[] = {
        {"pressed and released on it", false, "toggle", "toggle", 1},
        {"pressed on it, released outside with no move between", false, "toggle", "nothing", 0},
        {"pressed on nothing while it keeps the focus", true, "nothing", "toggle", 0},
        {"pressed and released on nothing while it keeps the focus", true, "nothing", "nothing", 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh interface. These calls come on top of the ones gtest makes around
        // the test, so SetUp and TearDown both have to bear being run again.
        SetUp();
        test::window_box* w = add_window({100, 100}, {300, 200});
        auto* t = new toggle("t", 9, false);
        w->insert_item(t);
        t->set_position(20, 40);
        t->set_size(100, 20);
        // Taken after the toggle has been placed in the window, as its global position depends on
        // both.
        const point on_toggle = t->global_position() + point{5, 5};
        const auto at = [&](const std::string& where) {
            return where == "toggle" ? on_toggle : point{1000, 600};
        };
        if (c.focus_locked) {
            ui().set_focus(t);
            // Keeps the focus on the toggle even when the press lands elsewhere. A toggle that
            // went by focus alone would then flip on a release whose press it never had.
            access::focus_lock(ui()) = true;
        }
        // press and release are the fixture's functions here; inside the class they hide the
        // pointer state constants of the same names.
        press(at(c.pressed_on));
        release(at(c.released_on));
        int flips = 0;
        // Each comparison adds 1 or 0, so this counts the value changes of toggle 9 and passes
        // over events of the window or of other kinds.
        for (const event& e : events)
            flips += e.type == 3 && e.event_type == 12 && e.id == 9;
        EXPECT_EQ(flips, c.flips) << c.what;
        EXPECT_EQ(t->value(), c.flips == 1) << c.what;
        access::focus_lock(ui()) = false;
        TearDown();
    }
}

TEST_F(toggle_test, other_buttons_are_not_taken)
{
    toggle t("t", 4, false);
    // The middle and right buttons must leave no trace: the record is handed back as not taken, no
    // press is remembered and nothing is queued.
    for (std::int32_t button : {1, 2}) {
        mouse_state m = pointer_on_toggle(press, {5, 5}, button);
        EXPECT_FALSE(t.mouse_event(m));
    }
    EXPECT_FALSE(t.is_pressed());
    EXPECT_TRUE(run().empty());
}

TEST_F(toggle_test, the_extra_icon_clicks_on_its_own)
{
    // The size of the extra icon comes from the skin tile, so the tile must be there before
    // set_extra_icon is called.
    skin_tiles_[107] = {14, 14};
    toggle t("t", 4, true);
    t.set_size(200, 20);
    t.set_extra_icon(true, 107);
    EXPECT_EQ(t.get_extra_icon_size(), (extent{14, 14}));
    // On a toggle of 200 by 20 the icon takes up x from 182 to 196 and y from 3 to 17, so x 188 is
    // on it and x 50 is on the toggle proper.
    const point on_icon{188, 10};
    const point off_icon{50, 10};

    t.mouse_on(on_icon);
    EXPECT_TRUE(t.is_extra_icon_hovered());
    t.mouse_out();
    EXPECT_FALSE(t.is_extra_icon_hovered());

    mouse_state m = pointer_on_toggle(press, on_icon);
    t.mouse_event(m);
    EXPECT_TRUE(t.is_extra_icon_press_in_progress());
    m = pointer_on_toggle(release, on_icon);
    t.mouse_event(m);
    std::vector<event> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 3);
    // A click on the icon reports event 0 rather than the 12 of a value change, and the value sent
    // along is the one the toggle already had.
    EXPECT_EQ(events[0].event_type, 0);
    EXPECT_TRUE(events[0].b_value);
    EXPECT_TRUE(t.value());

    // Dragged off the icon: pressed inside follows; released outside: nothing.
    m = pointer_on_toggle(press, on_icon);
    t.mouse_event(m);
    m = pointer_on_toggle(drag, off_icon);
    t.mouse_event(m);
    EXPECT_FALSE(t.is_extra_icon_pressed_inside());
    m = pointer_on_toggle(release, off_icon);
    t.mouse_event(m);
    EXPECT_TRUE(run().empty());
    EXPECT_TRUE(t.value());
}

TEST(toggle_geometry, the_hot_zone_excludes_its_bounds)
{
    const extent size{200, 20};
    const extent icon{14, 14};
    struct case_ {
        point p;
        bool inside;
    };
    // The zone ends 4 pixels before the right edge and is centred in height: x runs from 200 - 4 -
    // 14 = 182 to 196, y from (20 - 14) / 2 = 3 to 17. The bounds themselves are outside, so 183
    // is the first x that counts.
    const case_ cases[] = {{{183, 10}, true}, {{182, 10}, false}, {{195, 10}, true}, {{196, 10}, false},
                           {{190, 4}, true},  {{190, 3}, false},  {{190, 16}, true}, {{190, 17}, false}};
    for (const case_& c : cases)
        EXPECT_EQ(in_extra_icon_zone(c.p, size, icon), c.inside) << c.p.x << "," << c.p.y;
}

TEST(toggle_geometry, a_wide_toggle_with_an_icon_starts_its_left_label_after_it)
{
    toggle_label_input in;
    in.size = {200, 20};
    in.icon = true;
    in.horizontal = 1;
    in.vertical = 0;
    in.text_width = 50;
    in.line_height = 14;
    const toggle_label_place at = place_toggle_label(in);
    EXPECT_EQ(at.x, 20 + 8 + 4);
    // Half the toggle's height plus half the line height: 10 + 7 = 17.
    EXPECT_EQ(at.y, 10 + 7);

    // Centred beside an extra icon: moved left to end before it.
    in.icon = false;
    in.horizontal = 0;
    in.extra_icon = true;
    in.extra_icon_width = 14;
    in.text_width = 190;
    // Centred, the text would run from 5 to 195 and cover the icon. Made to end 4 pixels before
    // it, it starts at -8, so a long label may begin left of the toggle.
    EXPECT_EQ(place_toggle_label(in).x, 200 - 14 - 4 - 190);
}

TEST_F(toggle_test, f2_opens_the_editor_only_without_modifiers_and_never_takes_the_key)
{
    struct case_ {
        const char* name;
        bool editable;
        key_modifiers_state keys;
        std::int32_t key_state;
        bool opens;
    };
    const case_ cases[] = {
        {"plain", true, {}, 1, true},
        {"ctrl", true, {true, false, false}, 1, false},
        {"alt", true, {false, true, false}, 1, false},
        {"shift", true, {false, false, true}, 1, false},
        {"repeat", true, {}, 2, false},
        {"not editable", false, {}, 1, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        toggle t("name", 4, false);
        t.set_editable(c.editable);
        // The modifiers are asked of the platform and are not part of the key event, so they have
        // to be set before the key is sent.
        platform_.keys = c.keys;
        // The key is reported as not taken even when it opens the editor, so others can still act
        // on it.
        EXPECT_FALSE(t.key_event(113, c.key_state));
        EXPECT_EQ(t.is_editing(), c.opens);
        EXPECT_EQ(t.get_label_editor() != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(ui().get_active_popup(), t.get_label_editor());
        }
        // Closes the editor while its toggle still exists, and keeps an open pop-up from reaching
        // the next case.
        ui().set_popup(nullptr);
    }
}

// The editor label inside the open pop-up.
label* editor_of(const toggle& t)
{
    // Null means that no edit is under way or that the pop-up does not hold exactly one label. The
    // result is good just as long as the editor stays open, so tests fetch it again after each
    // opening.
    pop_up* box = t.get_label_editor();
    if (!box || box->get_children().size() != 1)
        return nullptr;
    return dynamic_cast<label*>(box->get_children()[0]);
}

TEST_F(toggle_test, the_editor_opens_over_the_toggle_with_the_focus)
{
    widget parent("", 1, true, false, true, {0, 0});
    auto* t = new toggle("name", 4, false);
    t->set_size(100, 20);
    t->set_editable(true);
    parent.insert_item(static_cast<item*>(t));
    t->open_label_editor();
    label* editor = editor_of(*t);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->get_name(), "name");
    EXPECT_TRUE(editor->is_editing());
    EXPECT_EQ(editor->get_cursor(), 32513);
    EXPECT_EQ(ui().get_focus_item(), editor);
    EXPECT_EQ(ui().get_active_popup(), t->get_label_editor());
    EXPECT_EQ(t->get_label_editor()->get_owner(), t);
    const point p = t->global_position();
    const point at = t->get_label_editor()->position();
    // The editor is centred on the toggle, whose half width is 50, but never starts left of it. An
    // editor 120 wide would be centred at p.x - 10 and is put at p.x instead.
    EXPECT_EQ(at.x, std::max(p.x, p.x + 50 - editor->width() / 2));
    EXPECT_EQ(at.y, p.y + 10 - editor->height() / 2);
    EXPECT_EQ(t->get_label_editor()->get_placement(), 0);
    // A second open changes nothing.
    pop_up* first = t->get_label_editor();
    t->open_label_editor();
    EXPECT_EQ(t->get_label_editor(), first);
}

TEST_F(toggle_test, a_committed_edit_renames_the_toggle_and_reports_both_texts)
{
    toggle t("old", 4, false);
    t.set_editable(true);
    t.set_string_id("sid");
    mouse_state m = pointer_on_toggle(double_click, {5, 5});
    EXPECT_TRUE(t.mouse_event(m));
    label* editor = editor_of(t);
    ASSERT_NE(editor, nullptr);
    // The inserted text takes the place of the old name, as the result is "new" and not "oldnew".
    editor->insert("new");
    editor->key_event(13, 1);
    const std::vector<event> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].event_type, 7);
    EXPECT_EQ(events[0].id, 4);
    EXPECT_EQ(events[0].string_id, "sid");
    EXPECT_EQ(events[0].s_value, "new");
    EXPECT_EQ(events[0].s_data, "old");
    EXPECT_EQ(t.get_name(), "new");
    EXPECT_FALSE(t.is_editing());
    EXPECT_EQ(t.get_label_editor(), nullptr);
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    // The focus was on the editor label, which is gone after the commit, so it has to go back to
    // the toggle.
    EXPECT_EQ(ui().get_focus_item(), &t);
}

TEST_F(toggle_test, an_editor_displaced_by_another_popup_leaves_that_popup_open)
{
    toggle t("old", 4, false);
    t.set_editable(true);
    t.key_event(113, 1);
    label* editor = editor_of(t);
    ASSERT_NE(editor, nullptr);
    editor->insert("typed");
    pop_up other(nullptr);
    // Another pop-up ends the edit without a commit: no event, and the old name stays. While
    // tidying up, the toggle must not close the active pop-up unseen, as that is now the other
    // one.
    ui().set_popup(&other);
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(ui().get_active_popup(), &other);
    EXPECT_TRUE(other.visible());
    EXPECT_EQ(t.get_name(), "old");
    EXPECT_FALSE(t.is_editing());
    EXPECT_EQ(t.get_label_editor(), nullptr);
    // The other pop-up lives on the stack, so the interface has to let go of it before the test
    // returns.
    ui().set_popup(nullptr);
}

TEST_F(toggle_test, a_toggle_destroyed_while_editing_gets_no_late_event)
{
    auto t = std::make_unique<toggle>("old", 4, false);
    t->set_editable(true);
    t->key_event(113, 1);
    ASSERT_NE(editor_of(*t), nullptr);
    editor_of(*t)->insert("typed");
    // The destructor has to take the pop-up down with it. An editor left open could later commit
    // "typed" to a toggle that no longer exists.
    t.reset();
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    EXPECT_TRUE(run().empty());
}

TEST_F(toggle_input_test, escape_in_the_label_editor_shows_the_label_fitted_as_before)
{
    test::window_box* w = add_window({100, 100}, {300, 200});
    const std::string name(20, 'a');
    auto* t = new toggle(name, 9, false);
    w->insert_item(t);
    t->set_position(20, 40);
    t->set_size(100, 20);
    t->set_editable(true);
    // Of the 100 pixels, 92 are left after the margin and 71 after the dots, which is room for ten
    // characters of 7 pixels.
    const std::string fitted = std::string(10, 'a') + "...";  // 7 pixels a character, 21 for "...", 8 of margin
    ASSERT_EQ(t->get_displayed_label(), fitted);
    const point on_toggle = t->global_position() + point{5, 5};
    // The click gives the toggle the focus, without which the interface would not send it the F2
    // key.
    press(on_toggle);
    release(on_toggle);
    ui().keyboard_event(113, 1);  // F2
    ASSERT_NE(t->get_label_editor(), nullptr);
    for (const char c : std::string("bbbb")) {
        // Key code and character are given apart, because the lower case letter is not its own key
        // code: 66 is the B key.
        ui().keyboard_event(66, 1);
        ui().treat_char_input(c);
        ui().keyboard_event(66, 3);
    }
    ASSERT_NE(editor_of(*t), nullptr);
    EXPECT_EQ(editor_of(*t)->get_name(), "bbbb");
    // Escape drops the typed text. The label must then be the shortened one again at once, before
    // any new layout; the second check shows that a layout does not change it either.
    ui().keyboard_event(27, 1);
    EXPECT_EQ(t->get_label_editor(), nullptr);
    EXPECT_EQ(t->get_name(), name);
    EXPECT_EQ(t->get_displayed_label(), fitted);
    t->compute_size();
    EXPECT_EQ(t->get_displayed_label(), fitted);
}

TEST_F(toggle_test, look_and_icon_setters)
{
    skin_tiles_[30] = {24, 18};
    struct case_ {
        std::int32_t skin;
        bool shows_label;
        extent size;
    };
    // Skins 30 and 31 show no label. A look without a label takes the size of its tile, as 30 does
    // with 24 by 18; with no tile to be found, as for 31, the toggle keeps the size it had.
    const case_ cases[] = {{15, true, {100, 20}}, {182, true, {100, 20}}, {122, true, {100, 20}},
                           {30, false, {24, 18}}, {31, false, {100, 20}}};
    for (const case_& c : cases) {
        toggle t("t", 4, false);
        t.set_size(100, 20);
        t.set_look(c.skin);
        EXPECT_EQ(t.get_skin_type(), c.skin);
        EXPECT_EQ(t.show_label(), c.shows_label) << c.skin;
        EXPECT_EQ(t.size(), c.size) << c.skin;
    }

    toggle t("t", 4, false);
    gl::texture_2d picture;
    t.set_icon(picture, 1.7);
    // The scale is held between 0 and 1: 1.7 becomes 1 and -0.3 becomes 0, while 0.5 passes
    // unchanged.
    EXPECT_EQ(t.get_icon_scale(), 1.0);
    t.set_icon(picture, -0.3);
    EXPECT_EQ(t.get_icon_scale(), 0.0);
    t.set_icon(picture, 0.5);
    EXPECT_EQ(t.get_icon_scale(), 0.5);
}

TEST_F(toggle_test, auto_size_counts_the_extra_icon_and_the_label_is_cut_to_its_room)
{
    skin_tiles_[107] = {14, 14};
    toggle t("abcdefghij", 4, false);  // 70 pixels of text
    t.set_extra_icon(true, 107);
    t.set_auto_resize(true);
    EXPECT_EQ(t.width(), 70 + 8 + 14 + 4);
    t.set_size(60, 20);
    // 60 - 18 - 8 = 34 pixels: four characters and "...".
    EXPECT_EQ(t.get_displayed_label(), "a...");
}

TEST_F(toggle_test, the_label_is_fitted_once_per_change_of_text_room_or_font_and_never_left_stale)
{
    skin_tiles_[107] = {14, 14};
    // Adds up the fits of all texts, so a second fit is noticed even if it was made for a
    // different text.
    const auto fits = [this] {
        std::int32_t total = 0;
        for (const auto& [text, count] : text_.fits)
            total += count;
        return total;
    };
    toggle t(std::string(20, 'a'), 4, false);
    std::stringstream block;
    {
        // Serves just to write the block that the last case loads. Its own fits do not matter,
        // since each case counts from the total at its start.
        toggle named(std::string(20, 'c'), 4, false);
        named.set_size(80, 20);
        named.save(block);
    }
    struct case_ {
        const char* change;
        std::function<void()> apply;
        std::string shown;
    };
    // 7 pixels a character, 21 for "...", 8 of margin.
    const case_ cases[] = {
        {"size", [&] { t.set_size(100, 20); }, std::string(10, 'a') + "..."},
        {"text", [&] { t.set_label(std::string(20, 'b')); }, std::string(10, 'b') + "..."},
        {"narrower", [&] { t.set_size(80, 20); }, std::string(7, 'b') + "..."},
        {"extra icon", [&] { t.set_extra_icon(true, 107), t.compute_size(); }, std::string(4, 'b') + "..."},
        {"font gone", [&] { text_.has_fonts = false, t.compute_size(); }, std::string(20, 'b')},
        {"font back", [&] { text_.has_fonts = true, t.compute_size(); }, std::string(4, 'b') + "..."},
        {"layout block", [&] { t.load(block), t.compute_size(); }, std::string(4, 'c') + "..."},
    };
    // The cases build on each other: the extra icon, for one, narrows the 80 pixels set before it.
    // 80 - 18 - 8 leaves 54, less 21 for the dots 33, which holds four characters.
    for (const case_& c : cases) {
        const std::int32_t before = fits();
        c.apply();
        // Layouts that change nothing fit nothing.
        t.compute_size();
        t.compute_size();
        EXPECT_EQ(t.get_displayed_label(), c.shown) << c.change;
        // Exactly one fit for the change itself and the two layouts after it: none would leave a
        // stale label, more would mean that unchanged layouts measure the text again. Losing the
        // font counts as a change too, and shows the text uncut.
        EXPECT_EQ(fits() - before, 1) << c.change;
    }
}

TEST_F(toggle_test, replayed_events_set_the_value_and_label_silently)
{
    toggle t("t", 4, false);
    event e;
    e.id = 4;
    e.event_type = 12;
    e.b_value = true;
    t.process_event(e);
    EXPECT_TRUE(t.value());
    e.event_type = 7;
    e.s_value = "renamed";
    t.process_event(e);
    EXPECT_EQ(t.get_name(), "renamed");
    // The toggle has the id 4, so an event for 5 must not reach its value. No replayed event may
    // queue a new one, or a replay would echo.
    e.id = 5;
    e.event_type = 12;
    e.b_value = false;
    t.process_event(e);
    EXPECT_TRUE(t.value());
    EXPECT_TRUE(run().empty());
}

TEST_F(toggle_test, the_block_round_trips_and_other_blocks_are_left_alone)
{
    toggle t("name", 4, true);
    t.set_action_on_mouse_down(true);
    t.set_editable(true);
    std::stringstream stream;
    t.save(stream);
    // Built with a different name, id and value, so what is checked below can come just from the
    // block.
    toggle back("", invalid_id, false);
    back.load(stream);
    EXPECT_TRUE(back.value());
    EXPECT_TRUE(back.is_action_on_mouse_down());
    EXPECT_TRUE(back.is_editable());
    EXPECT_EQ(back.get_name(), "name");
    EXPECT_EQ(back.get_id(), 4);

    std::stringstream other("<label>\n<editable> 1 </editable> </label>\n");
    toggle untouched("u", 5, false);
    untouched.load(other);
    // A block with another tag must leave the stream where it was, so that the right reader can
    // still start at its opening tag.
    EXPECT_EQ(other.tellg(), 0);
    EXPECT_FALSE(untouched.value());
}

TEST_F(toggle_test, framed_looks_write_their_frame_and_inside)
{
    toggle t("t", 4, false);
    t.set_size(50, 20);
    // The vertex buffers have to exist before internal_update writes into them.
    t.init_buffers();
    t.set_look(123);
    t.internal_update({10, 10}, 1.0f);
    const auto& v = t.get_vertices();
    ASSERT_EQ(v.get_count(), 120u);
    // Mapping is not a const operation, while the toggle hands out a const reference, hence the
    // cast. The pointer is valid until the matching unmap below.
    const gl::vertex_c4f_v2f* p = const_cast<gl::gl_vertex_array<gl::vertex_c4f_v2f>&>(v).map_buffer();
    ASSERT_NE(p, nullptr);
    // Skin 123: only a line along the bottom.
    EXPECT_EQ(p[0].x, 11.0f);
    EXPECT_EQ(p[0].y, 29.0f);
    EXPECT_EQ(p[3].x, 59.0f);
    EXPECT_EQ(p[3].y, 30.0f);
    EXPECT_FLOAT_EQ(p[0].r, 0.55f);
    // The inside, inset by one.
    EXPECT_EQ(p[4].x, 11.0f);
    EXPECT_EQ(p[7].y, 29.0f);
    const_cast<gl::gl_vertex_array<gl::vertex_c4f_v2f>&>(v).unmap_buffer();

    // The switch: three shapes in three groups when hovered.
    t.set_look(181);
    t.mouse_on({1, 1});
    t.internal_update({0, 0}, 1.0f);
    EXPECT_EQ(t.get_vertex_group(0).size(), 2u);
    // The shapes lie one after another in the same buffer, so the second group starts at vertex 35
    // and the third at 70.
    EXPECT_EQ(t.get_vertex_group(1)[0].first, 35u);
    EXPECT_EQ(t.get_vertex_group(2)[0].first, 70u);
}

}  // namespace
}  // namespace kelo::wixel
