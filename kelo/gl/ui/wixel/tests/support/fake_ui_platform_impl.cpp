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
}

}  // namespace kelo::wixel::test
