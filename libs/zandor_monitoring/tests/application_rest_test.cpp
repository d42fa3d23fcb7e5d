// The program at rest: a tick draws the window only when something changed
// or moves, and otherwise never.
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/frame_loop.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/sub_menu_toggle.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/tests/drawn_application_fixture.h"
#include "libs/zandor_monitoring/tests/fakes.h"
#include "libs/zandor_monitoring/tests/rest_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelo::test {
namespace {

TEST_F(application_rest_test, left_alone_it_draws_nothing)
{
    // 10 s of ticks.
    const int updates = view_.updates;
    const int frames = ticks(625);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(view_.updates - updates, 625) << "the view is updated every tick all the same";
}

TEST_F(application_rest_test, input_new_data_and_a_new_size_draw_at_once)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a mouse move", [&] { ui_->update_mouse(300, 300); }},
        {"a press and release", [&] {
             ui_->mouse_input(300, 300, 0, 0);
             ui_->mouse_input(300, 300, 0, 1);
         }},
        {"a key", [&] { ui_->keyboard_event(65, 1); }},
        {"a window message", [&] { ui_->request_frame(); }},
        {"an event for the application", [&] { ui_->catch_event(wixel::event(0, 1234, 0)); }},
        {"the view resized", [&] { view_box().set_size(700, 400); }},
        {"a size the window system imposed",
         [&] { desktop_.window.notice_size(desktop_.window.rect.width, desktop_.window.rect.height + 100); }},
    };
    for (const auto& [what, change] : cases) {
        ASSERT_EQ(ticks(30), 0) << what;
        change();
        EXPECT_EQ(ticks(1), 1) << what;
        EXPECT_EQ(ticks(30), 0) << what << ": drawn settled, nothing to draw after it";
    }

    ASSERT_EQ(ticks(30), 0);
    view_.changes = true;  // a recording step, data received
    EXPECT_EQ(ticks(1), 1);
    view_.changes = false;
    EXPECT_EQ(ticks(30), 0);
}

TEST_F(application_rest_test, a_layout_that_an_event_changes_is_settled_in_the_frame_that_shows_it)
{
    // The view takes the event, then, at its next update, grows, and the
    // window with it.
    view_box().set_size(600, 400);
    ASSERT_EQ(ticks(1), 1);
    std::size_t events_seen = view_.events.size();
    view_.on_update = [&] {
        if (view_.events.size() == events_seen)
            return false;
        events_seen = view_.events.size();
        view_box().set_size(view_box().width() + 40, view_box().height());
        return true;
    };
    std::vector<std::int32_t> drawn_widths;
    on_frame = [&] { drawn_widths.push_back(desktop_.window.rect.width); };
    const std::int32_t width = desktop_.window.rect.width;
    // Posted outside any input handler, as a command or a box's answer is.
    ui_->catch_event(wixel::event(0, 1234, 0));
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(drawn_widths, std::vector<std::int32_t>{width + 40}) << "the first frame shows the layout settled";
    EXPECT_EQ(ticks(30), 0) << "no frame after it";

    // A view that changes at every update holds no frame back.
    view_.changes = true;
    const int updates = view_.updates;
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(view_.updates - updates, application::settle_rounds);
    view_.changes = false;
}

TEST_F(application_rest_test, a_layout_that_the_windows_new_size_changes_again_is_drawn_whole_in_one_frame)
{
    kelo::test::log_capture log;
    // The view takes the event by widening its content; its rows wrap to the
    // window's width and keep the window's area, so the window's new width
    // gives the view, and the window after it, a new height.
    const std::int32_t frame_height = top_widget().height() - view_box().height();
    view_box().set_size(1200, 720 - frame_height);
    ASSERT_EQ(ticks(1), 1);
    const std::int32_t area = desktop_.window.rect.width * 720;
    std::size_t events_seen = view_.events.size();
    std::int32_t laid_out_for = desktop_.window.rect.width;
    view_.on_update = [&] {
        wixel::container& view = view_box();
        bool changed = false;
        if (view_.events.size() != events_seen) {
            events_seen = view_.events.size();
            view.set_size(view.width() + 40, view.height());
            changed = true;
        }
        if (desktop_.window.rect.width != laid_out_for) {
            laid_out_for = desktop_.window.rect.width;
            view.set_size(view.width(), area / laid_out_for - frame_height);
            changed = true;
        }
        return changed;
    };
    std::vector<window_rect> drawn;
    std::vector<wixel::extent> drawn_layouts;
    on_frame = [&] {
        drawn.push_back(desktop_.window.rect);
        drawn_layouts.push_back(top_widget().size());
    };
    const window_rect before = desktop_.window.rect;
    const std::int32_t width = before.width + 40;
    const window_rect settled{before.x, before.y, width, area / width};
    ui_->catch_event(wixel::event(0, 1234, 0));
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(drawn, std::vector<window_rect>{settled}) << "the first frame shows the window at its settled size";
    EXPECT_EQ(drawn_layouts, std::vector<wixel::extent>{(wixel::extent{settled.width, settled.height})})
        << "and the layout made for it";
    EXPECT_EQ(ticks(30), 0) << "no frame after it";
    EXPECT_EQ(log.count_containing("before its layout settled"), 0);
}

TEST_F(application_rest_test, under_a_window_manager_that_keeps_its_own_size_a_new_view_size_draws_one_frame_then_rests)
{
    // A tiling window manager: whatever is asked, the window keeps its tile.
    const window_rect tile{0, 0, 960, 1040};
    desktop_.window.grants = false;
    desktop_.window.on_request = [&](const window_rect&) { desktop_.window.notice_size(tile.width, tile.height); };
    desktop_.window.rect = tile;
    desktop_.window.notice_size(tile.width, tile.height);
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(ticks(30), 0);
    desktop_.window.moves.clear();
    view_box().set_size(view_box().width(), view_box().height() + 100);
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(ticks(30), 0) << "drawn settled, nothing to draw after it";
    EXPECT_EQ(desktop_.window.moves.size(), 1u) << "asked once";
    EXPECT_EQ(top_widget().size(), (wixel::extent{tile.width, tile.height}));
}

// A pull of the grip let go while a manager that keeps its own size still
// owes the answer: the program rests until the wait for it ends, and then
// draws the view at the window's height once.
TEST_F(application_rest_test, a_pull_let_go_with_its_answer_owed_rests_until_the_wait_ends_then_draws_once)
{
    const window_rect tile{0, 0, 1920, 1040};
    desktop_.window.grants = false;
    desktop_.window.rect = tile;
    desktop_.window.notice_size(tile.width, tile.height);
    ticks(30);
    const wixel::extent filling = view_box().size();
    view_.grip_held = true;
    view_box().set_size(filling.width, filling.height + 100);
    ticks(1);
    view_.grip_held = false;
    ticks(1);
    EXPECT_EQ(app_->rest_ms(), application::pull_answer_wait_ms);
    platform_.now_ms += application::pull_answer_wait_ms;
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(view_box().size(), filling);
    EXPECT_EQ(ticks(30), 0) << "nothing to draw after it";
    EXPECT_EQ(app_->rest_ms(), rest_until_message);
}

TEST_F(application_rest_test, a_frame_drawn_before_its_layout_settled_is_said_once_in_the_log)
{
    kelo::test::log_capture log;
    view_.changes = true;
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(log.count_containing("before its layout settled: still changing in the last of " +
                                   std::to_string(application::settle_rounds) + " rounds"),
              1);
    EXPECT_EQ(ticks(30), 30);
    EXPECT_EQ(log.count_containing("before its layout settled"), 0) << "said once, not every frame";
    view_.changes = false;
}

TEST_F(application_rest_test, a_last_round_of_settling_that_changed_nothing_is_no_warning)
{
    kelo::test::log_capture log;
    // Each of the first three rounds changes the view and leaves an event
    // for the next; the fourth takes that event and changes nothing.
    int rounds = 0;
    view_.on_update = [&] {
        if (++rounds >= application::settle_rounds)
            return false;
        ui_->catch_event(wixel::event(0, 1234, 0));
        return true;
    };
    ui_->catch_event(wixel::event(0, 1234, 0));
    EXPECT_EQ(ticks(1), 1);
    EXPECT_EQ(rounds, application::settle_rounds);
    EXPECT_EQ(log.count_containing("before its layout settled"), 0);
}

TEST_F(application_rest_test, an_animation_draws_every_tick_until_it_ends)
{
    int left = 40;
    on_frame = [&] {
        if (--left > 0)
            ui_->request_frame();
    };
    ui_->request_frame();
    EXPECT_EQ(ticks(40), 40);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ticks(30), 0) << "nothing after its last frame";
}

TEST_F(application_rest_test, a_modal_box_dims_the_window_frame_by_frame_then_rests)
{
    auto* box = new wixel::test::test_container("box", 55);
    box->set_modal(true);
    on_frame = [this] {
        ui_->step_dim_fade();
        ui_->draw_modal_popup([](wixel::container&) {});
    };
    ui_->popup(box, true);
    const int frames = ticks(15);
    EXPECT_NEAR(ui_->get_dim_fade(), 0.7f, 0.01f);
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 10);
    EXPECT_EQ(ticks(30), 0);
}

TEST_F(application_drawn_rest_test, left_alone_the_whole_window_draws_no_frame)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // The pointer's rest over: the frame that looks for a tooltip is behind.
    ticks(70);
    EXPECT_EQ(ticks(125), 0) << "in 2 s";
}

TEST_F(application_drawn_rest_test, a_field_left_in_editing_draws_a_few_frames_a_second_not_every_tick)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    struct case_ {
        const char* what;
        std::int32_t field;
        int most_frames;  // in 2 s
    };
    const case_ cases[] = {
        // The caret turns twice a second, each turn one frame.
        {"the search field, empty: its caret", monitoring::main_view::id_search, 5},
        // Its whole text selected: the selection's pulse steps four times a second.
        {"the plot's maximum: its selected text", monitoring::main_view::id_plot_max, 9},
    };
    for (const auto& c : cases) {
        wixel::label* l = field(c.field);
        ASSERT_NE(l, nullptr) << c.what;
        ticks(70);
        click_into(*l);
        ticks(2);
        ASSERT_TRUE(l->is_editing()) << c.what;
        const int frames = ticks(125);
        EXPECT_LE(frames, c.most_frames) << c.what;
        EXPECT_GE(frames, 4) << c.what << ": it still moves";
        // Editing ends; the plot's maximum is made again as it takes the value.
        ui_->set_focus(nullptr);
        ticks(2);
        l = field(c.field);
        ASSERT_NE(l, nullptr) << c.what;
        EXPECT_FALSE(l->is_editing()) << c.what;
    }
}

TEST_F(application_drawn_rest_test, each_turn_of_the_caret_is_drawn_at_the_first_tick_after_it)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    wixel::label* found = field(monitoring::main_view::id_search);
    ASSERT_NE(found, nullptr);
    wixel::label& search = *found;
    ticks(70);
    struct drawn {
        std::uint64_t at;
        bool caret;
    };
    std::vector<drawn> frames;
    on_frame = [&] { frames.push_back({platform_.now_ms, caret_shown(search)}); };
    const std::uint64_t pressed = platform_.now_ms;
    click_into(search);
    ticks(2);
    ASSERT_TRUE(search.is_editing());
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.front().caret) << "shown at once";
    ticks(160);
    for (std::uint64_t turn = 1; turn <= 4; ++turn) {
        const std::uint64_t due = pressed + turn * 500;  // half a second shown, half hidden
        const auto first = std::find_if(frames.begin(), frames.end(), [due](const drawn& f) { return f.at >= due; });
        ASSERT_NE(first, frames.end()) << turn;
        EXPECT_LT(first->at, due + tick_ms) << turn << ": drawn at its turn";
        EXPECT_EQ(first->caret, turn % 2 == 0) << turn << ": the caret " << (turn % 2 == 0 ? "back" : "gone");
    }
}

TEST_F(application_drawn_rest_test, a_menu_fading_in_is_drawn_at_each_step_to_its_last_and_then_the_window_rests)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // The pointer's rest over: the frame that looks for a tooltip is behind.
    ticks(70);
    std::vector<float> fades;  // the menu's, as each frame drew it
    on_frame = [&] {
        const wixel::container* menu = ui_->get_active_popup();
        fades.push_back(menu != nullptr ? menu->get_fade() : -1.0f);
    };
    // The File menu, pressed and released where a user finds it.
    ui_->mouse_input(60, 33, 0, 0);
    ui_->mouse_input(60, 33, 0, 1);
    // 400 ms: the fade takes 300; the tooltip's turn, 500 ms after the click, is later.
    ticks(25);
    ASSERT_GE(fades.size(), 300 / tick_ms) << "a frame at each step of the fade";
    EXPECT_EQ(fades.back(), 1.0f) << "the last frame shows its end";
    EXPECT_EQ(std::count(fades.begin(), fades.end(), 1.0f), 1) << "and the window rests from it on";
    // What that frame shows is the menu's final look: a frame nobody asked for shows nothing new.
    const std::vector<std::uint8_t> last = pixels();
    ui_->request_frame();
    ticks(1);
    EXPECT_EQ(differing_pixels(pixels(), last), 0);
}

TEST_F(application_drawn_rest_test, the_control_under_a_menu_entry_is_lit_in_the_frame_after_the_menu_closes)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    using view = monitoring::main_view;
    struct case_ {
        const char* what;
        std::int32_t window;   // the view's window whose menu bar holds the menu
        std::int32_t entry;    // the entry the pointer rests on
        std::int32_t control;  // what lies under it
        bool chosen;           // the entry clicked, else Escape
    };
    const case_ cases[] = {
        {"File, Escape over Enable", view::id_profiling, view::id_open_recording, view::id_enable, false},
        {"Actions, Activate all profilers chosen over the search field", view::id_hierarchy, view::id_activate_all,
         view::id_search, true},
    };
    const auto item_of = [this](std::int32_t offset) { return ui_->get_item(application::view_base_id + offset, 0); };
    // The window's pixels over the item, as last drawn.
    const auto pixels_of = [](const wixel::item& it) {
        const wixel::point at = it.global_position();
        std::vector<std::uint8_t> read(static_cast<std::size_t>(it.width()) * it.height() * 4);
        glReadPixels(at.x, screen_h - at.y - it.height(), it.width(), it.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     read.data());
        return read;
    };
    for (const auto& c : cases) {
        auto* holder = dynamic_cast<wixel::container*>(item_of(c.window));
        ASSERT_NE(holder, nullptr) << c.what;
        auto bar = std::dynamic_pointer_cast<wixel::menu>(holder->get_menu());
        ASSERT_NE(bar, nullptr) << c.what;
        wixel::contextual_menu* list = bar->get_drop_downs()[0];
        const wixel::point title = bar->get_entries()[0]->global_position() + wixel::point{5, 5};
        wixel::item* control = item_of(c.control);
        ASSERT_NE(control, nullptr) << c.what;

        ticks(70);
        ui_->mouse_input(title.x, title.y, 0, 0);
        ui_->mouse_input(title.x, title.y, 0, 1);
        ticks(2);
        ASSERT_TRUE(list->visible()) << c.what;
        const auto& entries = list->get_entries()->get_children();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const wixel::item* e) {
            return e->get_id() == application::view_base_id + c.entry;
        });
        ASSERT_NE(entry, entries.end()) << c.what;
        // The middle of where the entry lies over the control.
        const wixel::point e0 = (*entry)->global_position();
        const wixel::point c0 = control->global_position();
        const wixel::point from{std::max(e0.x, c0.x), std::max(e0.y, c0.y)};
        const wixel::point to{std::min(e0.x + (*entry)->width(), c0.x + control->width()),
                              std::min(e0.y + (*entry)->height(), c0.y + control->height())};
        ASSERT_TRUE(from.x < to.x && from.y < to.y) << c.what << ": the entry lies over the control";
        const wixel::point rest{(from.x + to.x) / 2, (from.y + to.y) / 2};
        ui_->update_mouse(rest.x, rest.y);
        ticks(1);
        ASSERT_FALSE(control->is_hovered()) << c.what;
        const std::vector<std::uint8_t> covered = pixels_of(*control);

        if (c.chosen) {
            ui_->mouse_input(rest.x, rest.y, 0, 0);
            ui_->mouse_input(rest.x, rest.y, 0, 1);
        } else {
            ui_->keyboard_event(27, 1);  // Escape down, then up
            ui_->keyboard_event(27, 3);
        }
        EXPECT_EQ(ticks(1), 1) << c.what;
        EXPECT_FALSE(list->visible()) << c.what;
        EXPECT_TRUE(control->is_hovered()) << c.what << ": lit in the next frame";
        const std::vector<std::uint8_t> uncovered = pixels_of(*control);

        // Nothing more is drawn at rest: the frame that looks for a tooltip, then none.
        EXPECT_LE(ticks(40), 1) << c.what;
        EXPECT_EQ(ticks(125), 0) << c.what;

        // Drawn as a move onto it draws it.
        ui_->update_mouse(rest.x + 2, rest.y);
        ui_->update_mouse(rest.x, rest.y);
        ticks(1);
        EXPECT_EQ(differing_pixels(uncovered, pixels_of(*control)), 0) << c.what << ": drawn lit";
        EXPECT_GT(differing_pixels(uncovered, covered), 0) << c.what;
    }
}

TEST_F(application_drawn_rest_test, the_frames_an_action_asks_for_show_all_it_changed)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    const std::string pair = monitoring::test::record_fixture_pair(3);
    ASSERT_FALSE(pair.empty());
    const auto click = [this](int x, int y) {
        ui_->mouse_input(x, y, 0, 0);
        ui_->mouse_input(x, y, 0, 1);
    };
    // A command as the view's menus and buttons send it.
    const auto command = [this](std::int32_t offset, const std::string& text = "") {
        wixel::event e(0, application::view_base_id + offset, 0);
        e.event_type = wixel::event_kind::activation;
        e.b_value = true;
        e.s_value = text;
        ui_->catch_event(e);
    };
    // Where the rows and menus of a loaded recording are, as a user sees them.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"a recording opened", [&] { command(monitoring::main_view::id_load_recording_path, pair); }},
        {"the host's rows expanded", [&] { click(17, 192); }},
        {"the thread's rows expanded", [&] { click(27, 208); }},
        {"a row selected", [&] { click(200, 224); }},
        {"the File menu opened", [&] { click(60, 33); }},
        {"the menu closed", [&] {
             ui_->keyboard_event(27, 1);  // Escape down, then up
             ui_->keyboard_event(27, 3);
         }},
        {"a search typed", [&] {
             click_into(*field(monitoring::main_view::id_search));
             ui_->treat_char_input('D');
         }},
        {"the search ended", [&] { ui_->set_focus(nullptr); }},
        {"the next frame", [&] { command(monitoring::main_view::id_next_frame); }},
        {"the plot's maximum typed and taken", [&] {
             click_into(*field(monitoring::main_view::id_plot_max));
             ui_->treat_char_input('5');
             ui_->keyboard_event(13, 1);  // Enter down, then up
             ui_->keyboard_event(13, 3);
         }},
    };
    ticks(70);
    for (const auto& [what, act] : actions) {
        const std::vector<std::uint8_t> before = pixels();
        act();
        // The frames it asked for (a fade takes several), and no later one.
        for (int i = 0; i < 60 && ui_->frame_wanted(); ++i)
            ticks(1);
        const std::vector<std::uint8_t> drawn = pixels();
        EXPECT_GT(differing_pixels(drawn, before), 0) << what << ": it shows";
        // A frame nobody asked for, a little later (before the tooltip's
        // or the caret's turn), shows nothing new.
        platform_.now_ms += 100;
        ui_->request_frame();
        app_->tick();
        EXPECT_EQ(differing_pixels(pixels(), drawn), 0) << what << ": still changing after its last asked frame";
        // The tooltip's frame after the pointer's rest is behind.
        ticks(40);
    }
}

TEST_F(application_drawn_rest_test, the_search_field_gets_the_keyboard_back_or_stops_editing_whatever_box_or_menu_it_meets)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    enum class opened {
        network_box_before_the_click,
        network_box,
        failed_open,
        quit_box_by_keys,
        quit_box_by_the_close_button,
        actions_menu,
        row_menu,
    };
    // The last: the window's close button, then Escape in the quit box.
    enum class closed { ok, enter, escape, click_elsewhere, the_close_button_then_escape, a_filter_entry };
    struct case_ {
        const char* what;
        opened by;
        closed how;
        bool keeps_editing;  // else the keys or the click moved the focus on for good
    };
    const case_ cases[] = {
        {"Network Settings open before the click, OK", opened::network_box_before_the_click, closed::ok, true},
        {"Network Settings open before the click, Enter after a click on the box",
         opened::network_box_before_the_click, closed::enter, true},
        // The field has the keyboard: Escape is its own.
        {"Network Settings open before the click, Escape", opened::network_box_before_the_click, closed::escape,
         false},
        {"Network Settings open before the click, a click elsewhere", opened::network_box_before_the_click,
         closed::click_elsewhere, false},
        // Escape does not close an Information Box.
        {"Network Settings opened while editing, OK", opened::network_box, closed::ok, true},
        {"Network Settings opened while editing, Enter", opened::network_box, closed::enter, true},
        {"Network Settings opened while editing, a click elsewhere", opened::network_box, closed::click_elsewhere,
         false},
        {"File > Open Recording failing, OK", opened::failed_open, closed::ok, true},
        {"File > Open Recording failing, Enter", opened::failed_open, closed::enter, true},
        {"File > Open Recording failing, a click elsewhere", opened::failed_open, closed::click_elsewhere, false},
        {"File > Open Recording failing, the quit box by the close button, Escape", opened::failed_open,
         closed::the_close_button_then_escape, false},
        // A modal box: the window takes no click meanwhile; Enter would quit.
        {"the quit box by Ctrl+F4, Cancel", opened::quit_box_by_keys, closed::ok, true},
        {"the quit box by Ctrl+F4, Escape", opened::quit_box_by_keys, closed::escape, true},
        // The press on the title bar moves the focus to the window.
        {"the quit box by the close button, Cancel", opened::quit_box_by_the_close_button, closed::ok, false},
        {"the quit box by the close button, Escape", opened::quit_box_by_the_close_button, closed::escape, false},
        // Enter chooses nothing in a menu.
        {"Actions:, Activate all profilers", opened::actions_menu, closed::ok, true},
        // A filter ends the search it replaces.
        {"Actions:, Show all profilers", opened::actions_menu, closed::a_filter_entry, false},
        {"Actions:, Escape", opened::actions_menu, closed::escape, true},
        {"Actions:, a click elsewhere", opened::actions_menu, closed::click_elsewhere, false},
        // The right press on the row selects it and takes the focus.
        {"the row menu, an entry", opened::row_menu, closed::ok, false},
        {"the row menu, Escape", opened::row_menu, closed::escape, false},
        {"the row menu, a click elsewhere", opened::row_menu, closed::click_elsewhere, false},
    };
    // The window's close button, at the right end of its title bar.
    const auto click_close_button = [&] {
        wixel::container& top =
            *dynamic_cast<wixel::container*>(ui_->get_item(application::top_widget_id, wixel::item_type::widget));
        click_at(top.global_position() +
                 wixel::point{top.bar_size().width - top.get_hotspot_size().width / 2, top.bar_size().height / 2});
    };
    const auto focus_inside = [this](const wixel::item& box) {
        for (const wixel::item* it = ui_->get_focus_item(); it; it = it->get_parent())
            if (it == &box)
                return true;
        return false;
    };

    // The pointer's rest behind (its tooltip's frame), then 1 s: the caret
    // would turn twice.
    const auto frames_at_rest = [this] {
        ticks(70);
        return ticks(63);
    };
    // The rows of a recording, for the row menu.
    load_recording(3);
    wixel::item* elsewhere = find(monitoring::main_view::id_plot_area, 0);
    ASSERT_NE(elsewhere, nullptr);
    // No chooser on the path: opening a recording fails and says so.
    temp_folder no_programs;

    wixel::label* search = field(monitoring::main_view::id_search);
    ASSERT_NE(search, nullptr);
    const auto run = [&](const case_& c) {
        // In no case a caret without the keyboard: while the field waits
        // for it, nothing on the window moves.
        const auto no_caret_without_the_keyboard = [&] {
            if (search->is_editing() && !search->has_focus()) {
                EXPECT_EQ(frames_at_rest(), 0) << "a caret turns without the keyboard";
            }
        };
        if (c.by == opened::network_box_before_the_click)
            choose(monitoring::main_view::id_profiling, "Settings", monitoring::main_view::id_network_settings);
        // A search that keeps a row of each level.
        click_into(*search);
        type("Dr");
        ASSERT_EQ(search->get_name(), "Dr");
        ASSERT_TRUE(search->is_editing());

        switch (c.by) {
        case opened::network_box_before_the_click: break;
        case opened::network_box:
            choose(monitoring::main_view::id_profiling, "Settings", monitoring::main_view::id_network_settings);
            break;
        case opened::failed_open: {
            const scoped_environment_variable path("PATH", no_programs.path());
            choose(monitoring::main_view::id_profiling, "File", monitoring::main_view::id_open_recording);
            break;
        }
        case opened::quit_box_by_keys: press_quit_keys(); break;
        case opened::quit_box_by_the_close_button: click_close_button(); break;
        case opened::actions_menu: choose(monitoring::main_view::id_hierarchy, "Actions:", 0); break;
        case opened::row_menu: {
            // The right press on a row takes the focus and ends the edit; the
            // menu opens at the first click all the same.
            ticks(2);
            auto* rows = dynamic_cast<wixel::list*>(find(monitoring::main_view::id_list, wixel::item_type::list));
            ASSERT_TRUE(rows && !rows->get_list_items().empty());
            // On its name, past the fold button.
            const wixel::item& row = *rows->get_list_items().front();
            click_at(row.global_position() + wixel::point{60, row.height() / 2}, 2);
            break;
        }
        }
        wixel::message_box* box = c.by == opened::actions_menu || c.by == opened::row_menu ? nullptr : last_box();
        ASSERT_TRUE(box ? box->visible() : ui_->get_active_popup() != nullptr) << "nothing opened";
        no_caret_without_the_keyboard();

        switch (c.how) {
        case closed::ok:
        case closed::a_filter_entry:
            if (box) {
                // "OK", or "Cancel" in the quit box.
                click_at(centre_of(*box->get_button_row()->get_children().back()));
            } else {
                // Of "Actions:", its first entry, or its last: a filter.
                auto* menu = dynamic_cast<wixel::contextual_menu*>(ui_->get_active_popup());
                ASSERT_NE(menu, nullptr);
                const auto& entries = menu->get_entries()->get_children();
                const bool first = c.by == opened::actions_menu && c.how == closed::ok;
                click_at(centre_of(*(first ? entries.front() : entries.back())));
            }
            break;
        case closed::enter:
            // Enter reaches a box that opened before only once it has the focus.
            if (!focus_inside(*box))
                click_at(centre_of(*box->get_children().front()));
            press_key(vk::enter);
            break;
        case closed::escape: press_key(vk::escape); break;
        case closed::click_elsewhere: click_at(centre_of(*elsewhere)); break;
        case closed::the_close_button_then_escape:
            click_close_button();
            ASSERT_NE(last_box(), box) << "no quit box";
            press_key(vk::escape);
            break;
        }
        const bool box_stays = c.how == closed::click_elsewhere || c.how == closed::the_close_button_then_escape ||
                               (c.by == opened::network_box_before_the_click && c.how == closed::escape);
        if (box && !box_stays) {
            EXPECT_FALSE(box->visible()) << "still open";
        }
        if (!box) {
            EXPECT_EQ(ui_->get_active_popup(), nullptr) << "still open";
        }
        no_caret_without_the_keyboard();

        type("aw");
        if (c.keeps_editing) {
            EXPECT_EQ(ui_->get_focus_item(), search);
            EXPECT_TRUE(search->is_editing());
            EXPECT_EQ(search->get_name(), "Draw") << "the keys went elsewhere, or the caret moved";
            press_key(vk::escape);
        } else {
            EXPECT_FALSE(search->is_editing());
            EXPECT_EQ(frames_at_rest(), 0) << "the window does not rest";
        }
        if (c.how == closed::a_filter_entry) {
            EXPECT_EQ(search->get_name(), "") << "the field names a search the rows do not show";
        }

    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        run(c);
        // Whatever is left ends: boxes and menus close, the edit ends, and
        // the search shows every row again.
        for (wixel::container* open : ui_->get_popups())
            open->hide();
        ui_->set_popup(nullptr);
        ui_->close_menus();
        ui_->set_focus(nullptr);
        search->set_edit_enable(false);
        search->set_label("");
        search->throw_value_changed();
        ticks(2);
    }
}

}  // namespace
}  // namespace kelo::test
