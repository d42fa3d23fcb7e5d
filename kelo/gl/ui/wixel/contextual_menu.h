#pragma once

#include "kelo/gl/ui/wixel/attached_item.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

class menu_button;

// The toolkit's pop-up menu: a column of menu entries of one width. It is
// a right-click menu (shown at the pointer for the focused item, whose ids
// it passes on with the chosen entry's click) or a menu bar's drop-down.
class contextual_menu : public pop_up, public contextual_menu_access {
public:
    static constexpr std::int32_t type_code = 26;

    contextual_menu(const std::string& name, std::int32_t id, item* owner);
    ~contextual_menu() override;

    std::int32_t type() const override { return type_code; }
    void set_visible(bool value) override;
    bool is_inside(const point& local) const override;
    bool mouse_event(mouse_state& state) override;
    void mouse_on(const point& local) override;
    void mouse_out() override;
    void set_edge_margin(std::int32_t margin) override;
    void set_inner_spacing(std::int32_t spacing) override;

    using widget::insert_item;
    // A copy of the entry; every entry takes the widest entry's width.
    void insert_item(const menu_button& entry);
    void set_caller(std::int32_t id, const std::string& string_id);
    // Event 24 with the caller's ids.
    void throw_opened();
    // The interface's calls as it opens the menu for its focus item.
    void set_owner(std::int32_t id, const std::string& string_id) override { set_caller(id, string_id); }
    void throw_menu_event() override { throw_opened(); }

    widget* get_entries() const { return items_w_; }
    std::int32_t get_caller_id() const { return caller_id_; }
    const std::string& get_caller_string_id() const { return caller_string_id_; }
    std::int32_t get_entry_width() const { return entry_width_; }

private:
    item* entry_under(const point& local);

    widget* items_w_ = nullptr;
    std::int32_t caller_id_ = invalid_id;
    std::string caller_string_id_;
    std::int32_t entry_width_ = 0;
};

}  // namespace kelo::wixel
