#pragma once

#include "kelo/gl/display_manager.h"
#include "libs/zandor_monitoring/app_platform.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelo {

// The screens of the screen list on the desktop: every part of a display,
// its parts side by side from the display's left edge.
std::vector<window_rect> desktop_screens(const gl::display_modes& modes);

// The part of each screen that windows may use: the screen without the
// desktop's panels, as the work area of its display that shares most of it
// leaves it. A screen that no work area overlaps is kept whole.
std::vector<window_rect> usable_screens(const std::vector<window_rect>& screens,
                                        const std::vector<window_rect>& work_areas);

// The same screens in the window's own pixels (x, y, width, height), as the
// interface places maximised containers.
std::vector<std::array<std::int32_t, 4>> window_screens(const std::vector<window_rect>& screens,
                                                        const window_rect& window);

}  // namespace kelo
