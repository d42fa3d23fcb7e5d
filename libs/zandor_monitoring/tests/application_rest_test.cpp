// The program at rest: a tick draws the window only when something changed
// or moves, and otherwise once a second.
#include "libs/zandor_monitoring/application.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/frame_pacing.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kelo::test {
namespace {

using draw_access = wixel::wixel_interface::draw_access;

class application_rest_test : public wixel::test::wixel_fixture {
protected:
    static constexpr std::uint64_t tick_ms = 16;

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

    // Ticks as the frame loop runs them, 16 ms apart; the frames drawn.
    int ticks(int count)
    {
        const int before = desktop_.window.renders;
        for (int i = 0; i < count; ++i) {
            platform_.now_ms += tick_ms;
            app_->tick();
        }
        return desktop_.window.renders - before;
    }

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

TEST_F(application_rest_test, left_alone_it_draws_once_a_second)
{
    // 10 s of ticks.
    const int frames = ticks(625);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(view_.updates, 635) << "the view is updated every tick all the same";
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
        EXPECT_EQ(ticks(30), 1) << what << ": one more frame to settle, then rest";
    }

    ASSERT_EQ(ticks(30), 0);
    view_.changes = true;  // a recording step, data received
    EXPECT_EQ(ticks(1), 1);
    view_.changes = false;
    EXPECT_EQ(ticks(30), 1);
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
    EXPECT_EQ(ticks(30), 1) << "one to settle after its last frame";
    EXPECT_EQ(ticks(30), 0);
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

TEST(frame_pacing, draws_when_asked_then_once_more_and_otherwise_once_per_rest_interval)
{
    frame_pacing pacing;
    struct step {
        std::uint64_t now;
        bool asked;
        bool drawn;
    };
    const step steps[] = {
        {0, false, true},     // the first tick
        {16, false, false},   //
        {999, false, false},  //
        {1000, false, true},  // the rest interval is over
        {1016, true, true},   // asked
        {1032, false, true},  // settling
        {1048, false, false}, //
        {2048, false, true},  //
        {100, false, true},   // a clock that went back
    };
    for (const step& s : steps)
        EXPECT_EQ(pacing.should_draw(s.now, s.asked), s.drawn) << s.now;
}

}  // namespace
}  // namespace kelo::test
