#pragma once

#include "libs/zandor_monitoring/app_platform.h"

#include <optional>
#include <span>

namespace kelo {

// The work area of the desktop in use, as a window manager publishes it on
// the root window: `work_areas` holds _NET_WORKAREA's values (x, y, width
// and height of each desktop's area, desktop by desktop) and
// `current_desktop` is _NET_CURRENT_DESKTOP. None when the values hold no
// area for that desktop: too few of them, or an area that is empty or out
// of X's range.
std::optional<window_rect> desktop_work_area(std::span<const long> work_areas, long current_desktop);

}  // namespace kelo
