/*
 * Lists the desktop's screens as rectangles, trims each to the part that windows may use, and
 * expresses such rectangles relative to a window. The platform's get_screens feeds the result of
 * the first step into the second. Each step builds a new list in the order of its input, and no
 * state is kept between calls.
 */
#include "libs/zandor_monitoring/screen_list.h"

#include <algorithm>

namespace kelo {

std::vector<window_rect> desktop_screens(const gl::display_modes& modes)
{
    std::vector<window_rect> screens;
    for (const gl::screen& display : modes.screens)
        for (std::size_t part = 0; part < display.parts.size(); ++part) {
            const gl::screen_part& p = display.parts[part];
            const auto width = static_cast<int>(p.width);
            // Parts of a display are laid side by side: with x 0 and width 1920, part 1 starts at
            // 1920.
            screens.push_back({p.x + static_cast<int>(part) * width, p.y, width, static_cast<int>(p.height)});
        }
    return screens;
}

namespace {

// The rectangle two share; empty (no width or height) when they do not meet.
window_rect shared_part(const window_rect& a, const window_rect& b)
{
    const long long left = std::max<long long>(a.x, b.x);
    const long long top = std::max<long long>(a.y, b.y);
    // Summed in long long, since x plus width can exceed int.
    const long long right = std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
    const long long bottom =
        std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

}  // namespace

std::vector<window_rect> usable_screens(const std::vector<window_rect>& screens,
                                        const std::vector<window_rect>& work_areas)
{
    std::vector<window_rect> usable;
    usable.reserve(screens.size());
    for (const window_rect& screen : screens) {
        // A screen that no work area meets stays whole, so the result has one entry per screen.
        window_rect best = screen;
        long long most = 0;
        for (const window_rect& area : work_areas) {
            const window_rect part = shared_part(screen, area);
            const long long size = static_cast<long long>(part.width) * part.height;
            // Strictly larger: an empty overlap never wins, and of equal overlaps the first stays.
            if (size > most) {
                most = size;
                best = part;
            }
        }
        usable.push_back(best);
    }
    return usable;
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
