#pragma once

#include "kelo/gl/ui/wixel/geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::wixel {

// The arithmetic of moving and resizing windows, apart from the containers
// so that it can be checked with numbers.

// Resize corners: which corner of the window the grip sits in.
namespace resize_corner {
inline constexpr std::int32_t bottom_right = 10;
inline constexpr std::int32_t bottom_left = 8;
inline constexpr std::int32_t top_left = 2;
inline constexpr std::int32_t top_right = 4;
}  // namespace resize_corner

// The size a resize drag asks for: the base size grown by the pointer's
// travel d at that corner. With keep_ratio the current size's aspect ratio
// is kept along the axis that moved less; a current size without area has
// no ratio and the size follows the pointer alone.
extent resize_drag_size(const extent& base, const extent& current, std::int32_t corner, const point& d,
                        bool keep_ratio);

// A window's rectangle in UI coordinates.
struct window_rect {
    point position;
    extent size;
};

// What a moved window snaps to besides the other windows.
struct snap_frame {
    extent screen;
    std::int32_t top_bar_height = 0;
    std::int32_t bottom_bar_height = 0;
};

// The position a window moved to p ends at: edges closer than distance to
// another window's edges or to the screen's are pulled flush, the closest
// correction per axis winning (the first of equal ones). A distance below 1
// snaps nothing.
point snap_position(const point& p, const extent& size, const std::vector<window_rect>& others,
                    const snap_frame& frame, std::int32_t distance);

// How much of a title bar's free part (beside its buttons) a window keeps
// inside the program's window, as a window manager keeps a window's bar on
// the screen: enough to take it again.
inline constexpr std::int32_t reachable_bar_width = 64;

// What asks a window of the interface (a top container, a box) to stay in
// the program's window: it opened, the program's window took another size,
// F3 was pressed, or it was dragged.
enum class window_change { opened, window_resized, f3_pressed, dragged };

// How much of a window stays inside the program's window: its title bar's
// full height and reachable_bar_width of its free part, or all of it.
enum class window_hold { title_in_reach, whole };

// Which hold each change takes, in one place. A drag keeps only the title
// in reach: a box may be pushed partly out and still be taken again. Every
// other change keeps the whole window in, its answers in sight.
window_hold hold_after(window_change change);

// The one rule that keeps a window in the program's window, whatever moves
// it: the place nearest to p where the part of the window at its top left
// corner, `part` large, stays inside the area for its whole height and for
// least_width of its width (all of it when narrower). In an area too small
// for that, the part's left end and its top come first: a window is never
// pushed past the area's top or left edge to show its far end.
point keep_part_in_area(const point& p, const extent& part, std::int32_t least_width, const window_rect& area);

// The bottom edge of the screen a window stands on: of the screens (x, y,
// width, height) that hold its top edge, the one sharing most of its width.
// None when no screen holds any of its top edge.
std::optional<std::int32_t> screen_bottom_under(const window_rect& window,
                                                const std::vector<std::array<std::int32_t, 4>>& screens);

}  // namespace kelo::wixel
