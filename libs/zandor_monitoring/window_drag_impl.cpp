#include "libs/zandor_monitoring/window_drag.h"

namespace kelo {

void window_drag::begin(int cursor_x, int cursor_y, const window_rect& rect)
{
    active_ = true;
    start_x_ = cursor_x;
    start_y_ = cursor_y;
    start_rect_ = rect;
}

window_rect window_drag::moved_to(int cursor_x, int cursor_y) const
{
    window_rect moved = start_rect_;
    moved.x += cursor_x - start_x_;
    moved.y += cursor_y - start_y_;
    return moved;
}

}  // namespace kelo
