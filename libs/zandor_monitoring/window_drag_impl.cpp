/*
 * Computes where a dragged window goes and keeps its title bar within reach. A drag saves the
 * pointer and rectangle at the press, and later positions are worked out from those two, so
 * rounding or lagging window reports cannot add up. Keeping the bar reachable is a separate static
 * step that uses no drag state.
 */
#include "libs/zandor_monitoring/window_drag.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kelo {

namespace {

// v brought into [low, high]; a range too small for the bar gives its low end.
int keep_within(int v, int low, int high)
{
    // The low bound is applied last, so it wins when low exceeds high, as on a screen shorter than
    // the bar; std::clamp would be undefined there.
    return std::max(low, std::min(v, high));
}

}  // namespace

window_rect window_drag::keep_bar_reachable(const window_rect& rect, int bar_height,
                                            const std::vector<window_rect>& screens)
{
    const int kept_width = std::max(0, std::min(rect.width, reachable_bar_width));
    window_rect best = rect;
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    for (const window_rect& screen : screens) {
        window_rect placed = rect;
        // For a window 800 wide on a screen from 0 to 1920, x may run from 64 - 800 = -736 to 1920
        // - 64 = 1856.
        placed.x = keep_within(rect.x, screen.x + kept_width - rect.width, screen.x + screen.width - kept_width);
        placed.y = keep_within(rect.y, screen.y, screen.y + screen.height - bar_height);
        // Widened before subtracting, so that distant coordinates cannot overflow int.
        const std::int64_t distance = std::llabs(static_cast<std::int64_t>(placed.x) - rect.x) +
                                      std::llabs(static_cast<std::int64_t>(placed.y) - rect.y);
        // Strictly less, so the earlier screen in the list wins a tie.
        if (distance < best_distance) {
            best = placed;
            best_distance = distance;
        }
    }
    return best;
}

void window_drag::begin(const desktop_point& pointer, const window_rect& rect)
{
    active_ = true;
    start_ = pointer;
    start_rect_ = rect;
    // The window already stands here, so a press without movement asks for nothing.
    asked_ = rect;
}

bool window_drag::take_request(const window_rect& to)
{
    if (to == asked_)
        return false;
    asked_ = to;
    return true;
}

window_rect window_drag::moved_to(const desktop_point& pointer) const
{
    window_rect moved = start_rect_;
    moved.x += pointer.x - start_.x;
    moved.y += pointer.y - start_.y;
    return moved;
}

}  // namespace kelo
