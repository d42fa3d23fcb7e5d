#pragma once

#include <cstdint>
#include <string>

namespace kelo::wixel {

class item;

// Items that stand outside the tree on behalf of another item: a pop-up and
// its owner, a window-like widget and the item it is attached to. Keys the
// pop-up or widget leaves unused go on to that item.
class attached_item {
public:
    virtual ~attached_item() = default;
    // Null when attached to nothing.
    virtual item* get_attached_item() const = 0;
};

// What the interface asks of a contextual menu as it opens it.
class contextual_menu_access {
public:
    virtual ~contextual_menu_access() = default;
    // The item the menu acts for, passed on to its sub-menus.
    virtual void set_owner(std::int32_t id, const std::string& string_id) = 0;
    // Its "opened" event (kind 24).
    virtual void throw_menu_event() = 0;
};

}  // namespace kelo::wixel
