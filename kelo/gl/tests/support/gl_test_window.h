#pragma once

#include "kelo/gl/sdl/gl_window_sdl.h"
#include "kelo/system/sdl/tests/support/video_state.h"

#include <memory>
#include <string>

namespace kelo::test {

// True when an X display is there to open windows on; else the reason to skip.
bool display_available(std::string* reason);

// A hidden GL window whose context is current on the calling thread.
// Without a display it is not ready and tells why; with one, a failure to
// make it is a test failure, not a skip.
class gl_test_window {
public:
    explicit gl_test_window(int width = 64, int height = 64);

    bool ready() const { return window_ != nullptr && window_->is_valid() && ready_; }
    const std::string& skip_reason() const { return skip_reason_; }
    gl::gl_window_sdl& window() { return *window_; }
    gl::gl_context_sdl& context() { return *window_->get_context(); }

private:
    std::unique_ptr<gl::gl_window_sdl> window_;
    bool ready_ = false;
    std::string skip_reason_;
};

}  // namespace kelo::test

// Skips the test when there is no display; fails it when the window cannot
// be made although there is one.
#define KELO_REQUIRE_GL_WINDOW(test_window)                                    \
    do {                                                                       \
        if (!::kelo::test::display_available(nullptr))                         \
            GTEST_SKIP() << (test_window).skip_reason();                       \
        ASSERT_TRUE((test_window).ready())                                     \
            << "GL window or context failed: " << ::kelo::test::video_state(); \
    } while (false)
