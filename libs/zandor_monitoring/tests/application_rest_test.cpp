// The program at rest: a tick draws the window only when something changed
// or moves, and otherwise never.
#include "libs/zandor_monitoring/application.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/sub_menu_toggle.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelo::test {
namespace {

using draw_access = wixel::wixel_interface::draw_access;

constexpr std::uint64_t tick_ms = 16;

// Pixels (4 bytes each) that two pictures of one size do not share.
int differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i + 4),
                        b.begin() + static_cast<std::ptrdiff_t>(i)))
            ++count;
    return count;
}

// Ticks as the frame loop runs them, 16 ms apart on the interface's clock;
// the frames drawn.
int run_ticks(application& app, std::uint64_t& now_ms, const fake_window_state& window, int count)
{
    const int before = window.renders;
    for (int i = 0; i < count; ++i) {
        now_ms += tick_ms;
        app.tick();
    }
    return window.renders - before;
}

class application_rest_test : public wixel::test::wixel_fixture {
protected:

    void SetUp() override
    {
        wixel_fixture::SetUp();
        folder_ = std::make_unique<working_folder>(temp_.path());
        directory_registry::instance()->set_directory(directory_registry::skin_key, temp_.path() + "/skin");
        app_ = std::make_unique<application>(desktop_, std::make_unique<fake_view>(view_));
        std::string error;
        ASSERT_TRUE(app_->start(error)) << error;
        // A drawn frame runs the interface's frame as far as it goes without
        // GL (its events delivered, its request taken), then what the test adds.
        draw_access::drawing_suspended(*ui_) = true;
        desktop_.window.on_render = [this] {
            ui_->draw();
            if (on_frame)
                on_frame();
        };
        // The first frames and the window following the top widget.
        ticks(10);
        desktop_.window.renders = 0;
    }
    void TearDown() override
    {
        app_.reset();
        folder_.reset();
        wixel_fixture::TearDown();
    }

    int ticks(int count) { return run_ticks(*app_, platform_.now_ms, desktop_.window, count); }

    wixel::container& top_widget()
    {
        return *dynamic_cast<wixel::container*>(ui_->get_item(application::top_widget_id, wixel::item_type::widget));
    }

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    fake_view_state view_;
    std::unique_ptr<application> app_;
    std::function<void()> on_frame;
};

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
        {"the top widget resized", [&] { top_widget().set_size(700, 400); }},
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
    // The view takes the event, then, at its next update, grows the window.
    std::size_t events_seen = view_.events.size();
    view_.on_update = [&] {
        if (view_.events.size() == events_seen)
            return false;
        events_seen = view_.events.size();
        top_widget().set_size(top_widget().width() + 40, top_widget().height());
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

// The program with its monitoring view, each drawn frame a real GL frame:
// what only drawing asks for (a caret, a selection) is paced as well.
class application_drawn_rest_test : public wixel::test::gl_draw_fixture<1280, 720> {
protected:
    void SetUp() override
    {
        gl_draw_fixture::SetUp();
        if (!window_.ready())
            return;
        folder_ = std::make_unique<working_folder>(temp_.path());
        directory_registry::instance()->set_directory(directory_registry::skin_key, skin_folder_.path());
        directory_registry::instance()->set_directory(directory_registry::records_key, temp_.path());
        app_ = std::make_unique<application>(desktop_, make_program_view());
        std::string error;
        ASSERT_TRUE(app_->start(error)) << error;
        desktop_.window.on_render = [this] {
            render();
            if (on_frame)
                on_frame();
        };
        ticks(10);
    }
    void TearDown() override
    {
        app_.reset();
        folder_.reset();
        gl_draw_fixture::TearDown();
    }

    int ticks(int count) { return run_ticks(*app_, platform_.now_ms, desktop_.window, count); }

    // The view's field at that offset from its base id.
    wixel::label* field(std::int32_t offset)
    {
        return dynamic_cast<wixel::label*>(ui_->get_item(application::view_base_id + offset, wixel::item_type::label));
    }

    // A click as the user gives it, a little inside the field's left end.
    void click_into(const wixel::label& l)
    {
        const wixel::point at = l.global_position() + wixel::point{6, l.height() / 2};
        ui_->mouse_input(at.x, at.y, 0, 0);
        ui_->mouse_input(at.x, at.y, 0, 1);
    }

    // Whether the drawn frame shows the caret: its column is not the
    // field's white.
    bool caret_shown(const wixel::label& l) const
    {
        const std::vector<wixel::text_box> boxes = l.marker_boxes(l.global_position());
        if (boxes.size() != 1 || boxes[0].width != 1)
            return false;
        const int x = boxes[0].x;
        const int y = boxes[0].y + boxes[0].height / 2;
        const kelo::test::rgba p = kelo::test::read_pixel(x, screen_h - 1 - y);
        return !kelo::test::near_colour(p, {255, 255, 255, 255}, 20);
    }

    // The window's pixels as last drawn.
    std::vector<std::uint8_t> pixels() const
    {
        std::vector<std::uint8_t> read(static_cast<std::size_t>(screen_w) * screen_h * 4);
        glReadPixels(0, 0, screen_w, screen_h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        return read;
    }

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    std::unique_ptr<application> app_;
    std::function<void()> on_frame;
};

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

}  // namespace
}  // namespace kelo::test
