// The program's own frame loop at rest, on the interface's clock: the main
// thread wakes only for what is due or arrives, and, while the window is
// out of sight, not even for a frame. (application_rest_test.cpp: the
// frames a tick draws.)
#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/system/win32_messages.h"
#include "libs/zandor_monitoring/frame_loop.h"
#include "libs/zandor_monitoring/tests/driven_loop.h"
#include "libs/zandor_monitoring/tests/rest_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelo::test {
namespace {

constexpr std::uint64_t span_ms = 10000;

// What the main thread did over a span: each sleep and each wait it came
// back from is a wake-up.
struct wake_ups {
    int sleeps = 0;
    int waits = 0;
    int frames = 0;

    int total() const { return sleeps + waits; }
};

// The program's loop as main runs it, until a quit that arrives after the span.
wake_ups run_loop_for(application& app, std::uint64_t& now_ms, const fake_window_state& window, std::uint64_t span)
{
    driven_loop loop(now_ms);
    loop.post_at(now_ms + span, wm_quit);
    const int before = window.renders;
    run_frame_loop(loop, loop, [&app] {
        app.tick();
        return app.rest_ms();
    });
    return {loop.sleeps, loop.waits, window.renders - before};
}

// Shown again by the window system's message 1 s into a rest; the window
// then asks for a frame, as the real one does for whatever it is told. How
// long after the message the first frame was drawn, on the loop's clock.
std::optional<std::uint64_t> first_frame_after_shown(application& app, std::uint64_t& now_ms,
                                                     fake_window_state& window)
{
    driven_loop loop(now_ms);
    const std::uint64_t shown_at = now_ms + 1000;
    loop.post_at(shown_at, wm_showwindow, 1);
    loop.post_at(shown_at + 1000, wm_quit);
    int renders_when_shown = -1;
    loop.on_dispatch = [&](const gl::window_message& message) {
        if (message.message != wm_showwindow)
            return;
        window.shown = true;
        renders_when_shown = window.renders;
        wixel::wixel_interface::current()->request_frame();
    };
    std::optional<std::uint64_t> drawn;
    run_frame_loop(loop, loop, [&] {
        app.tick();
        if (!drawn && renders_when_shown >= 0 && window.renders > renders_when_shown)
            drawn = now_ms - shown_at;
        return app.rest_ms();
    });
    return drawn;
}

// The rest fixtures, named for what these tests count: the main thread's wake-ups.
class application_wake_test : public application_rest_test {};
class application_drawn_wake_test : public application_drawn_rest_test {
protected:
    // The search field clicked into once the pointer's rest is over; null
    // when it did not start editing.
    wixel::label* search_in_editing()
    {
        wixel::label* search = field(monitoring::main_view::id_search);
        if (search == nullptr)
            return nullptr;
        ticks(70);
        click_into(*search);
        ticks(2);
        return search->is_editing() ? search : nullptr;
    }
};

TEST_F(application_wake_test, left_alone_the_main_thread_sleeps_in_one_wait_until_a_message_comes)
{
    const wake_ups woke = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
    EXPECT_EQ(woke.frames, 0);
    // The first pass's 1 ms sleep, the rest, and the 1 ms sleep of the pass that quits.
    EXPECT_LE(woke.total(), 3) << woke.sleeps << " sleeps and " << woke.waits << " waits in 10 s";
}

TEST_F(application_wake_test, a_change_is_drawn_and_the_loop_rests_in_the_same_pass)
{
    bool changed = true;
    view_.on_update = [&] { return std::exchange(changed, false); };
    const wake_ups woke = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
    EXPECT_EQ(woke.frames, 1);
    // The first pass's 1 ms sleep, its tick that draws, the rest, and the pass that quits.
    EXPECT_LE(woke.total(), 3) << woke.sleeps << " sleeps and " << woke.waits << " waits in 10 s";
}

TEST_F(application_wake_test, what_is_still_moving_is_drawn_every_16_ms_and_then_the_loop_rests)
{
    struct case_ {
        const char* what;
        int moving_frames;  // asked for one after another
        bool view_changing;  // at every update, so settling never ends
    };
    const case_ cases[] = {
        {"an animation of 40 frames", 40, false},
        {"a view that changes at every update", 0, true},
    };
    for (const auto& c : cases) {
        int left = c.moving_frames;
        on_frame = [&] {
            if (--left > 0)
                ui_->request_frame();
        };
        view_.changes = c.view_changing;
        ui_->request_frame();
        const wake_ups moving = run_loop_for(*app_, platform_.now_ms, desktop_.window, 1000);
        // 1000 / 16 passes, each a 1 ms sleep and the rest of its frame.
        if (c.view_changing)
            EXPECT_GE(moving.frames, 60) << c.what;
        else
            EXPECT_EQ(moving.frames, 40) << c.what;
        view_.changes = false;
        on_frame = nullptr;
        const wake_ups after = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
        EXPECT_LE(after.frames, 1) << c.what << ": the frame that shows the last change";
        EXPECT_LE(after.total(), 3) << c.what;
    }
}

TEST_F(application_wake_test, minimised_it_sleeps_in_one_wait_whatever_asks_for_a_frame_and_draws_at_once_when_shown)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a frame asked for", [&] { ui_->request_frame(); }},
        {"a frame due in 500 ms", [&] { ui_->request_frame_at(platform_.now_ms + 500); }},
        {"an animation", [&] {
             on_frame = [&] { ui_->request_frame(); };
             ui_->request_frame();
         }},
        {"the view changed", [&] {
             bool changed = true;
             view_.on_update = [changed]() mutable { return std::exchange(changed, false); };
         }},
    };
    for (const auto& [what, asks] : cases) {
        desktop_.window.shown = false;
        asks();
        const wake_ups woke = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
        EXPECT_EQ(woke.frames, 0) << what;
        // The first pass's 1 ms sleep, the rest, and the 1 ms sleep of the pass that quits.
        EXPECT_LE(woke.total(), 3) << what << ": " << woke.sleeps << " sleeps and " << woke.waits << " waits in 10 s";
        // Two passes: the one that takes the message, the one that draws.
        const std::optional<std::uint64_t> drawn = first_frame_after_shown(*app_, platform_.now_ms, desktop_.window);
        ASSERT_TRUE(drawn.has_value()) << what;
        EXPECT_LE(*drawn, 2u) << what;
        on_frame = nullptr;
        view_.on_update = nullptr;
        ticks(70);
    }
}

TEST_F(application_wake_test, minimised_an_event_a_tick_leaves_queued_is_delivered_at_the_next_tick_not_when_shown)
{
    constexpr std::int32_t left_event_id = 4242;
    desktop_.window.shown = false;
    // An update that leaves an event for the application's callback, once,
    // and reports no change, as a widget its data sets may.
    bool left_one = false;
    view_.on_update = [&] {
        if (!std::exchange(left_one, true)) {
            wixel::event e;
            e.id = left_event_id;
            ui_->catch_event(e);
        }
        return false;
    };
    view_.events.clear();
    driven_loop loop(platform_.now_ms);
    const std::uint64_t start = platform_.now_ms;
    loop.post_at(start + span_ms, wm_quit);
    const int renders = desktop_.window.renders;
    std::optional<std::uint64_t> delivered;
    run_frame_loop(loop, loop, [&] {
        app_->tick();
        if (!delivered && !view_.events.empty())
            delivered = platform_.now_ms - start;
        return app_->rest_ms();
    });
    ASSERT_TRUE(delivered.has_value()) << "still waiting for the window to be shown";
    EXPECT_LE(*delivered, 2u * frame_budget_ms);
    EXPECT_EQ(view_.events, std::vector<std::int32_t>{left_event_id});
    EXPECT_EQ(desktop_.window.renders, renders) << "nothing is drawn out of sight";
    // Then it rests: two passes and their rests, and the pass that quits.
    EXPECT_LE(loop.sleeps + loop.waits, 5) << loop.sleeps << " sleeps and " << loop.waits << " waits in 10 s";
}

TEST_F(application_drawn_wake_test, left_alone_the_whole_window_wakes_the_main_thread_for_nothing)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // The pointer's rest over: the frame that looks for a tooltip is behind.
    ticks(70);
    const wake_ups woke = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
    EXPECT_EQ(woke.frames, 0);
    // The first pass's 1 ms sleep, the rest, and the 1 ms sleep of the pass that quits.
    EXPECT_LE(woke.total(), 3) << woke.sleeps << " sleeps and " << woke.waits << " waits in 10 s";
}

TEST_F(application_drawn_wake_test, a_field_in_editing_wakes_the_main_thread_only_for_its_carets_turns)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    wixel::label* search = search_in_editing();
    ASSERT_NE(search, nullptr);
    const wake_ups woke = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
    // The caret turns twice a second: one rest ends at each turn, whose
    // pass sleeps its 1 ms first and draws the turn; and the pass that quits.
    EXPECT_GE(woke.frames, 19);
    EXPECT_LE(woke.frames, 21);
    EXPECT_LE(woke.waits, woke.frames + 1);
    EXPECT_LE(woke.total(), 2 * woke.frames + 3) << woke.sleeps << " sleeps and " << woke.waits << " waits in 10 s";
    EXPECT_TRUE(search->is_editing());
}

TEST_F(application_drawn_wake_test, minimised_with_a_field_in_editing_it_wakes_for_no_turn_of_the_caret)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    wixel::label* search = search_in_editing();
    ASSERT_NE(search, nullptr);
    desktop_.window.shown = false;
    const wake_ups woke = run_loop_for(*app_, platform_.now_ms, desktop_.window, span_ms);
    EXPECT_EQ(woke.frames, 0);
    EXPECT_LE(woke.total(), 3) << woke.sleeps << " sleeps and " << woke.waits << " waits in 10 s";
    const std::optional<std::uint64_t> drawn = first_frame_after_shown(*app_, platform_.now_ms, desktop_.window);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_LE(*drawn, 2u);
    EXPECT_TRUE(search->is_editing());
}

}  // namespace
}  // namespace kelo::test
