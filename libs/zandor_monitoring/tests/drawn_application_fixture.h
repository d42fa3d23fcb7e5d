#pragma once

#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelo::test {

inline constexpr std::uint64_t tick_ms = 16;

// Ticks as the frame loop runs them, 16 ms apart on the interface's clock;
// the frames drawn.
inline int run_ticks(application& app, std::uint64_t& now_ms, const fake_window_state& window, int count)
{
    const int before = window.renders;
    for (int i = 0; i < count; ++i) {
        now_ms += tick_ms;
        app.tick();
    }
    return window.renders - before;
}

// The program with the view it shows, drawn with GL into a hidden window of
// 1280 x 720 at each frame it renders. Tests start with
// KELO_REQUIRE_GL_WINDOW(window_).
class drawn_application_fixture : public wixel::test::gl_draw_fixture<1280, 720> {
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

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    std::unique_ptr<application> app_;
    // Run after each frame drawn.
    std::function<void()> on_frame;
};

}  // namespace kelo::test
