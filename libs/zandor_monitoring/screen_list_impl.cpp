#include "libs/zandor_monitoring/screen_list.h"

namespace kelo {

std::vector<window_rect> desktop_screens(const gl::display_modes& modes)
{
    std::vector<window_rect> screens;
    for (const gl::screen& display : modes.screens)
        for (std::size_t part = 0; part < display.parts.size(); ++part) {
            const gl::screen_part& p = display.parts[part];
            const auto width = static_cast<int>(p.width);
            screens.push_back({p.x + static_cast<int>(part) * width, p.y, width, static_cast<int>(p.height)});
        }
    return screens;
}

std::vector<std::array<std::int32_t, 4>> window_screens(const std::vector<window_rect>& screens,
                                                        const window_rect& window)
{
    std::vector<std::array<std::int32_t, 4>> in_window;
    in_window.reserve(screens.size());
    for (const window_rect& screen : screens)
        in_window.push_back({screen.x - window.x, screen.y - window.y, screen.width, screen.height});
    return in_window;
}

}  // namespace kelo
