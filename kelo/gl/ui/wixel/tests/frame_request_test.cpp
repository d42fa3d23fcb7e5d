// When the interface wants a frame drawn: after input, deliveries and state
// changes, and frame after frame while something animates; otherwise never.
#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::test_container;
using access = wixel_interface::state_access;
using draw_access = wixel_interface::draw_access;

// The frame's steps that need no GL: the delivery and the request taken by
// draw (suspended), and the steps the test names.
class frame_request_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        // The base comes first because ui() is used right after it.
        wixel_fixture::SetUp();
        draw_access::drawing_suspended(ui()) = true;
    }

    // Frames drawn, each running the step, for as long as frames are wanted
    // (at most limit).
    int frames_while_wanted(const std::function<void()>& step, int limit = 50)
    {
        // A result equal to the limit means the frames never stopped. The limit keeps such a
        // failure from hanging the test, and callers check frame_wanted() or a smaller bound
        // afterwards.
        int frames = 0;
        while (ui().frame_wanted() && frames < limit) {
            // Drawing takes the current request and the step may make the next one. In the other
            // order the draw would swallow the step's request and an animation would stop after
            // one frame.
            ui().draw();
            step();
            ++frames;
            // The clock moves after the step, so the first step runs at the starting time and the
            // nth 16 * (n - 1) ms later.
            platform_.now_ms += 16;
        }
        return frames;
    }

    // A modal box, opened after a drawn frame.
    test_container* open_modal_box()
    {
        auto* box = new test_container("box", 4);
        box->set_modal(true);
        // Uses up the request for the first frame, so the frames counted later are due to the box.
        ui().draw();
        ui().popup(box, false);
        return box;
    }

    // The frame's steps for a modal box: the dimming, then the box, whose
    // fade steps as it is drawn.
    void modal_box_frame()
    {
        ui().step_dim_fade();
        ui().draw_modal_popup([this](container& c) { c.step_fade(platform_.now_ms); });
    }
};

TEST_F(frame_request_test, the_first_frame_is_wanted_and_an_unchanged_one_never_again)
{
    EXPECT_TRUE(ui().frame_wanted());
    ui().draw();
    EXPECT_FALSE(ui().frame_wanted());
    // Time alone, even a minute of it, does not bring a frame when nothing asked for one.
    platform_.now_ms += 60000;
    EXPECT_FALSE(ui().frame_wanted());
}

TEST_F(frame_request_test, input_and_state_changes_ask_for_the_next_frame)
{
    auto* top = new test_container("top", 1);
    auto* other = new test_container("other", 2);
    ui().insert_container(top);
    ui().insert_container(other);
    // The menu and the box live on the stack, unlike the windows, which are handed over to the
    // interface.
    test_container menu("menu", 3);
    test_container box("box", 4);
    // The rows share one interface and depend on their order: the release follows its press, the
    // menu closes after it opened, and the second window gets the focus before it is removed in
    // the last row.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a move", [&] { ui().update_mouse(50, 40); }},
        {"a press", [&] { ui().mouse_input(50, 40, 0, 0); }},
        {"a release", [&] { ui().mouse_input(50, 40, 0, 1); }},
        {"a key", [&] { ui().keyboard_event(65, 1); }},
        {"a character", [&] { ui().treat_char_input('a'); }},
        {"the window's focus lost", [&] { ui().focus_lost(); }},
        {"a new screen size", [&] { ui().set_screen_size(800, 600); }},
        {"the focus moved", [&] { ui().set_focus(other); }},
        {"a window to the front", [&] { ui().set_foreground_container(top); }},
        {"a menu opened", [&] { ui().set_popup(&menu); }},
        {"a menu closed", [&] { ui().set_popup(nullptr); }},
        {"a box opened", [&] { ui().popup(&box, false); }},
        {"a window added", [&] { ui().insert_container(new test_container("late", 5)); }},
        {"a window removed", [&] { ui().remove_container(other, true); }},
    };
    for (const auto& [what, change] : cases) {
        // Takes the request left by the previous row, so what is wanted afterwards comes from this
        // row's change alone.
        ui().draw();
        ASSERT_FALSE(ui().frame_wanted()) << what;
        change();
        EXPECT_TRUE(ui().frame_wanted()) << what;
    }
    // The box is still open and is about to leave the stack, so the list is emptied before it
    // holds a pointer to a dead box.
    access::popups(ui()).clear();
}

TEST_F(frame_request_test, queued_events_want_the_frame_that_delivers_them)
{
    int handled = 0;
    ui().draw();
    // Queuing is enough to want a frame, even though no handler is given.
    ui().catch_event(event(0, 7, 0));
    EXPECT_TRUE(ui().frame_wanted());
    ui().draw();
    EXPECT_FALSE(ui().frame_wanted()) << "delivered by the frame, whose drawing shows what they did";

    ui().catch_event(event(0, 8, 0), [&handled](event&) { ++handled; });
    ui().throw_all_events();  // as an input handler ends
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(ui().frame_wanted()) << "what a delivery outside the frame changed is still to be drawn";
    ui().draw();
    EXPECT_FALSE(ui().frame_wanted());
}

TEST_F(frame_request_test, a_frame_asked_for_a_later_time_is_wanted_from_then_on)
{
    ui().draw();
    const std::uint64_t start = platform_.now_ms;
    ui().request_frame_at(start + 100);
    // The earliest time wins, so a later request cannot push back a frame already asked for.
    ui().request_frame_at(start + 300);  // the earlier time stays
    platform_.now_ms = start + 99;
    EXPECT_FALSE(ui().frame_wanted());
    platform_.now_ms = start + 100;
    EXPECT_TRUE(ui().frame_wanted());
    ui().draw();
    // This is past both times. The frame drawn at 100 settled the request, and the one for 300 is
    // not kept, so whoever still needs it has to ask again.
    platform_.now_ms = start + 1000;
    EXPECT_FALSE(ui().frame_wanted());
}

TEST_F(frame_request_test, the_time_to_the_next_frame_counts_down_to_the_one_asked_for)
{
    ui().draw();
    // An empty result means there is no frame to wait for, which differs from 0, a frame due now.
    EXPECT_EQ(ui().time_to_frame_ms(), std::nullopt) << "nothing asked for";
    const std::uint64_t start = platform_.now_ms;
    ui().request_frame_at(start + 100);
    EXPECT_EQ(ui().time_to_frame_ms(), std::optional<std::uint64_t>(100));
    platform_.now_ms = start + 99;
    EXPECT_EQ(ui().time_to_frame_ms(), std::optional<std::uint64_t>(1));
    // 150 ms late. The times are unsigned, so a plain 100 - 250 would wrap to a huge wait; the
    // result stops at 0.
    platform_.now_ms = start + 250;
    EXPECT_EQ(ui().time_to_frame_ms(), std::optional<std::uint64_t>(0)) << "overdue";
    ui().draw();
    EXPECT_EQ(ui().time_to_frame_ms(), std::nullopt);
    ui().catch_event(event(0, 1234, 0));
    EXPECT_EQ(ui().time_to_frame_ms(), std::optional<std::uint64_t>(0)) << "an event waits for its frame";
}

TEST_F(frame_request_test, the_tooltip_asks_for_the_frame_after_the_pointers_rest)
{
    ui().update_tooltip();  // the first frame makes it
    ui().update_mouse(60, 30);
    const std::uint64_t moved = platform_.now_ms;
    // Takes the request made by the move. The tooltip update after it then asks only for the later
    // frame, which is why nothing is wanted yet.
    ui().draw();
    ui().update_tooltip();
    EXPECT_FALSE(ui().frame_wanted());
    // The rest has to be longer than 500 ms: at exactly 500 nothing is due, at 501 the frame is.
    platform_.now_ms = moved + 500;
    EXPECT_FALSE(ui().frame_wanted());
    platform_.now_ms = moved + 501;
    EXPECT_TRUE(ui().frame_wanted());
    ui().draw();
    ui().update_tooltip();
    EXPECT_TRUE(draw_access::tooltip_shown(ui()));
    platform_.now_ms += 10000;
    EXPECT_FALSE(ui().frame_wanted()) << "computed once: nothing more to show until the pointer moves";
}

TEST_F(frame_request_test, the_dimming_under_a_modal_box_asks_for_frames_until_it_is_done)
{
    test_container* box = open_modal_box();
    const auto frame_steps = [this] { modal_box_frame(); };
    const int dimming = frames_while_wanted(frame_steps);
    // The fade climbs in steps, so its end is compared with a small tolerance; on the way back it
    // must reach exactly 0.
    EXPECT_NEAR(ui().get_dim_fade(), 0.7f, 0.01f);
    EXPECT_LE(dimming, 9);
    EXPECT_FALSE(ui().frame_wanted());

    // The box closes: it goes in the next frame, and the dimming fades back.
    box->set_visible(false);
    // Asked for by the test itself, so the loop runs at least once whether or not hiding the box
    // makes a request.
    ui().request_frame();
    const int brightening = frames_while_wanted(frame_steps);
    EXPECT_TRUE(ui().get_popups().empty());
    EXPECT_EQ(ui().get_dim_fade(), 0.0f);
    EXPECT_LE(brightening, 11);
    EXPECT_FALSE(ui().frame_wanted());
}

TEST_F(frame_request_test, a_modal_box_closed_while_opaque_fades_out_then_goes_and_hands_back_the_window)
{
    test_container* box = open_modal_box();
    const auto frame_steps = [this] { modal_box_frame(); };
    frames_while_wanted(frame_steps);
    ASSERT_FALSE(ui().frame_wanted());

    // Closed, but still drawn while it fades out from where it stood.
    box->hide();
    // Sets the starting point of the fade to fully opaque, so there is a whole fade to run before
    // the box can go.
    box->set_fade(1.0f);
    const int frames = frames_while_wanted(frame_steps);
    EXPECT_TRUE(ui().get_popups().empty()) << "it goes in the frame after its fade's last";
    // A modal box locks the focus while it is open; the lock has to go with the box or the windows
    // below would stay out of reach.
    EXPECT_FALSE(ui().is_focus_locked());
    EXPECT_EQ(ui().get_dim_fade(), 0.0f);
    EXPECT_FALSE(ui().frame_wanted());
    // 300 / 16 is 18 in whole numbers, and one more frame removes the box, so at least 19 are
    // drawn.
    EXPECT_GE(frames, 300 / 16 + 1);
}

TEST_F(frame_request_test, a_window_fading_in_asks_for_frames_until_it_is_opaque)
{
    test_container box("box", 4);
    // Hiding it first makes the next line a real change from hidden to shown, which is what starts
    // the fade.
    box.set_visible(false);
    box.set_visible(true);  // from now, 300 ms to full opacity
    const int frames = frames_while_wanted([&] { box.step_fade(platform_.now_ms); });
    EXPECT_EQ(box.get_fade(), 1.0f);
    // The steps fall at 0, 16, 32 ms and so on, and the first at or past 300 is the twentieth, at
    // 304. The bounds of 18 and 21 leave a little room around it.
    EXPECT_GE(frames, 300 / 16);
    EXPECT_LE(frames, 300 / 16 + 3);
}

TEST_F(frame_request_test, a_button_held_with_repeat_asks_for_frames_until_released)
{
    button b("repeat", 8);
    b.set_send_event_on_hold(true);
    mouse_state m;
    m.state = mouse_state::pressed;
    // The press goes straight to the button, which is not in any window, so requests made by the
    // interface's own mouse handling do not count here.
    b.mouse_event(m);
    for (int frame = 0; frame < 3; ++frame) {
        ui().draw();
        // Called after the draw has taken the last request, so a frame wanted now was asked for by
        // the held button.
        b.repeat_while_held();
        EXPECT_TRUE(ui().frame_wanted()) << frame;
    }
    m.state = mouse_state::released;
    b.mouse_event(m);
    // Takes whatever the release asked for; the repeat that follows must then add nothing.
    ui().draw();
    b.repeat_while_held();
    EXPECT_FALSE(ui().frame_wanted());
}

// The whole frame drawn with GL: what animates while drawn asks for the
// next frame, and a still screen asks for nothing.
class drawn_frame_request_test : public test::gl_draw_fixture<240, 120> {
protected:
    void SetUp() override
    {
        // Without a window the items are not made and their pointers stay null, so each test
        // starts with KELO_REQUIRE_GL_WINDOW before it touches them.
        gl_draw_fixture::SetUp();
        if (!window_.ready())
            return;
        ui().set_screen_size(screen_w, screen_h);
        top_ = new test_container("top", 1);
        top_->set_placement(0);
        top_->set_position(0, 0);
        top_->set_size({screen_w, screen_h});
        ui().insert_container(top_);
        label_ = new label("text", 2);
        label_->set_placement(0);
        label_->set_position(10, 10);
        label_->set_editable(true);
        top_->insert_item(label_);
        button_ = new button("button", 3);
        button_->set_placement(0);
        button_->set_position(10, 50);
        top_->insert_item(button_);
    }
    // Draws at the current time and then moves the clock, so a frame due at a given moment is
    // drawn at exactly that moment.
    void frame()
    {
        render();
        platform_.now_ms += 16;
    }

    test_container* top_ = nullptr;
    label* label_ = nullptr;
    button* button_ = nullptr;
};

TEST_F(drawn_frame_request_test, a_still_screen_asks_for_no_frame)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Allows a few frames for the new screen to settle; if it is still asking after three, the
    // check below fails.
    for (int i = 0; i < 3 && ui().frame_wanted(); ++i)
        frame();
    EXPECT_FALSE(ui().frame_wanted());
    // The pointer rests: once, the frame that looks for a tooltip to show.
    platform_.now_ms += 600;
    EXPECT_TRUE(ui().frame_wanted());
    frame();
    platform_.now_ms += 5000;
    EXPECT_FALSE(ui().frame_wanted());
}

TEST_F(drawn_frame_request_test, an_editing_label_asks_for_a_frame_at_each_turn_of_its_caret_only)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    struct case_ {
        const char* what;
        std::string text;  // all of it selected as editing starts
        std::uint64_t step_ms;
    };
    const case_ cases[] = {
        {"the caret", "", 500},                // half a second shown, half hidden
        {"the selection's pulse", "12.5", 250},  // four steps a second
    };
    // The label has the keyboard, as after a click on it.
    ui().set_focus(label_);
    // The pointer's rest over: no tooltip frame to come.
    frame();
    // 600 ms is past the 500 ms of rest, so the tooltip's frame is drawn here and cannot turn up
    // between the caret's frames below.
    platform_.now_ms += 600;
    frame();
    for (const auto& c : cases) {
        label_->set_label(c.text);
        // Taken before editing starts and with the clock standing still, so both begin at the same
        // time.
        const std::uint64_t began = platform_.now_ms;
        label_->set_edit_enable(true);
        frame();
        for (std::uint64_t step = 1; step <= 4; ++step) {
            // Counted from the start and not from the last frame, so the 16 ms added by each frame
            // do not build up. The selection's turns fall at 250, 500, 750 and 1000 ms, and one
            // millisecond before each nothing is wanted.
            const std::uint64_t due = began + step * c.step_ms;
            platform_.now_ms = due - 1;
            EXPECT_FALSE(ui().frame_wanted()) << c.what << " " << step;
            platform_.now_ms = due;
            EXPECT_TRUE(ui().frame_wanted()) << c.what << " " << step;
            frame();
        }
        // Once editing ends, a turn still scheduled must not bring a frame: after the closing one,
        // ten seconds pass with nothing to draw.
        label_->set_edit_enable(false);
        frame();
        platform_.now_ms += 10000;
        EXPECT_FALSE(ui().frame_wanted()) << c.what;
    }
}

TEST_F(drawn_frame_request_test, a_held_repeat_button_asks_for_every_frame)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    std::vector<event> clicks;
    ui().set_callback([&clicks](event& e) { clicks.push_back(e); });
    button_->set_send_event_on_hold(true);
    mouse_state m;
    m.state = mouse_state::pressed;
    button_->mouse_event(m);
    // Each drawn frame raises a repeat, and its event waits for the next frame, so another frame
    // is wanted for as long as the button is held.
    for (int i = 0; i < 4; ++i) {
        frame();
        EXPECT_TRUE(ui().frame_wanted()) << i;
    }
    m.state = mouse_state::released;
    button_->mouse_event(m);
    frame();
    frame();  // delivers the last repeat
    EXPECT_FALSE(ui().frame_wanted());
    // Four frames were drawn while the button was held, each good for at least one click. The
    // count is a lower bound, so further clicks are allowed.
    EXPECT_GE(clicks.size(), 4u);
}

}  // namespace
}  // namespace kelo::wixel
