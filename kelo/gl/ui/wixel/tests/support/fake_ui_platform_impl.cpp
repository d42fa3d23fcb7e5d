/*
 * Writes each cursor call into the state shared with the test, which can then check the latest
 * position and visibility as well as the order of calls.
 */
#include "kelo/gl/ui/wixel/tests/support/fake_ui_platform.h"

namespace kelo::wixel::test {

void fake_ui_platform::set_cursor_shape(int id)
{
    state_->cursor_shapes.push_back(id);
}

void fake_ui_platform::set_cursor_position(int x, int y)
{
    state_->cursor_x = x;
    state_->cursor_y = y;
    // Moving to 3, 4 is logged as "move 3 4".
    state_->cursor_log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
}

void fake_ui_platform::hide_cursor()
{
    state_->cursor_hidden = true;
    state_->cursor_log.emplace_back("hide");
}

void fake_ui_platform::show_cursor()
{
    state_->cursor_hidden = false;
    state_->cursor_log.emplace_back("show");
}

}  // namespace kelo::wixel::test
