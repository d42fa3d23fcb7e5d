/*
 * Opens the window for GL tests, or records why there is none.
 */
#include "kelo/gl/tests/support/gl_test_window.h"

#include "kelo/system/win32_messages.h"

#include <cstdlib>

namespace kelo::test {

bool display_available(std::string* reason)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (display != nullptr && *display != '\0')
        return true;
    if (reason != nullptr)
        *reason = "no X display: GL tests run under xvfb-run (scripts/test.sh)";
    return false;
}

gl_test_window::gl_test_window(int width, int height)
{
    // Leaves window_ null, so ready() is false and window() must not be called.
    if (!display_available(&skip_reason_))
        return;
    window_ = std::make_unique<gl::gl_window_sdl>("kelo gl test", 0, 0, width, height, ws_popup, false);
    if (window_->is_valid())
        ready_ = window_->init(false, 0, true);
}

}  // namespace kelo::test
