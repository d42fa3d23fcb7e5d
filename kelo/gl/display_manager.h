#pragma once

#include "kelo/gl/gl_platform.h"
#include "kelo/singleton.h"

#include <cstdint>
#include <vector>

namespace kelo::gl {

// One equal part of a display: a spanned display made of monitors side by
// side is seen as its parts.
struct screen_part {
    std::uint32_t width = 1024;  // the display's width divided by the number of parts
    std::uint32_t height = 768;
    std::int32_t x = 0;  // the display's own position, for every part
    std::int32_t y = 0;
    std::int32_t monitor_width = 1024;
    std::int32_t monitor_height = 768;
    std::int32_t monitor_left = 0;
    std::int32_t monitor_top = 0;
};

struct screen {
    // 0 one part, 1 two parts, 2 three parts, 4 four parts.
    std::int32_t split_kind = 0;
    std::vector<screen_part> parts;
};

// The screen list. A new list holds one 1024 x 768 screen at 0, 0.
struct display_modes {
    std::vector<screen> screens{screen{0, {screen_part{}}}};
};

// Builds the screen list from the displays of the desktop.
class display_manager : public singleton<display_manager> {
public:
    // Replaces the list's content with the current displays; returns it.
    display_modes& fill(display_modes& list);

    // The same from given displays.
    static display_modes& fill(display_modes& list, const std::vector<platform::display_info>& displays);

    // How a display of that size splits: 0 when its ratio is a common one
    // (4:3 to 5:4, 16:10 to 16:9), else 1, 2 or 4 when a half, third or
    // quarter of it is; else 0.
    static std::int32_t split_kind(std::uint32_t width, std::uint32_t height);

    // Parts of a split kind: 2, 3, 4, else 1.
    static std::uint32_t part_count(std::int32_t split_kind);

private:
    friend class singleton<display_manager>;
    display_manager() = default;
    ~display_manager() = default;
};

}  // namespace kelo::gl
