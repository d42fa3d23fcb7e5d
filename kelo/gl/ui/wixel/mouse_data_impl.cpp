/*
 * Fills a mouse record from the constructor's arguments, taking the name by value and moving it
 * in; the trailing underscores tell the parameters from the members.
 */
#include "kelo/gl/ui/wixel/mouse_data.h"

#include <utility>

namespace kelo::wixel {

mouse_data::mouse_data(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_,
                       std::int32_t button_, std::int32_t action_, std::int32_t item_id_, std::string name_,
                       bool flag_, bool ctrl_, bool alt_, bool shift_)
    : name(std::move(name_)), x(x_), y(y_), width(width_), height(height_), button(button_), action(action_),
      item_id(item_id_), flag(flag_), ctrl(ctrl_), alt(alt_), shift(shift_)
{
}

}  // namespace kelo::wixel
