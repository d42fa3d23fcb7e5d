#pragma once

#include "kelo/gl/ui/wixel/event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::wixel {

class item;

// The payload of a drag, from its source to the item it is dropped on.
struct drag_data {
    static constexpr std::int32_t default_icon = 46;

    std::int32_t source_id = invalid_id;
    std::string source_string_id;
    std::int32_t item_id = invalid_id;  // the dragged entry (a list: owner value of its row)
    std::string item_text;              // a list joins its selected rows' labels with "|"
    std::vector<std::int32_t> indices;
    std::vector<std::int32_t> entry_values;
    item* source_item = nullptr;  // not owned
    std::int32_t drag_icon = default_icon;  // skin type drawn at the pointer
};

}  // namespace kelo::wixel
