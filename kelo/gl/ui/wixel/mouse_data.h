#pragma once

#include <cstdint>
#include <string>

namespace kelo::wixel {

// One mouse action as the application's mouse callback receives it.
struct mouse_data {
    // Item id of the records for input that reaches no item.
    static constexpr std::int32_t no_item_id = -999999998;

    mouse_data() = default;
    mouse_data(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t button,
               std::int32_t action, std::int32_t item_id, std::string name, bool flag, bool ctrl, bool alt,
               bool shift);

    std::string name;  // string id of the reporting item; empty for window input
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t button = -1;  // -1 none, 0 left, 1 middle, 2 right
    // 0 press, 1 release, 2 move, 3 move with a button held, 4 double click,
    // 5 and 6 the wheel away from and towards the user.
    std::int32_t action = 0;
    std::int32_t item_id = 0;
    bool flag = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    friend bool operator==(const mouse_data&, const mouse_data&) = default;
};

}  // namespace kelo::wixel
