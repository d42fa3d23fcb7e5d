#pragma once

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/label.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::wixel {

class contextual_menu;
class sub_menu_toggle;

// A menu bar: one entry per drop-down, in a row. A press on an entry opens
// its drop-down and enters the interface's menu mode, in which moving over
// another entry switches the open drop-down; a second press on the bar
// closes everything. The bar owns its drop-downs.
class menu : public container {
public:
    static constexpr std::int32_t type_code = 24;

    menu(const std::string& name, std::int32_t id);
    ~menu() override;

    std::int32_t type() const override { return type_code; }
    void set_visible(bool value) override;
    bool mouse_event(mouse_state& state) override;
    void mouse_on(const point& local) override;
    void mouse_out() override;
    void set_alternate_mode(bool value, bool second) override;
    using container::get_items;
    std::vector<item*> get_items() override;
    bool is_ancestor_of(const item* it) const override;
    void container_draw(const point& origin, float alpha) override;
    using container::get_item;
    item* get_item(std::int32_t id, std::int32_t type) override;
    item* get_item(std::int32_t id, const std::string& string_id, std::int32_t type) override;
    std::vector<item*> get_items(std::int32_t id, std::int32_t type) override;

    using container::insert_item;
    // An entry that opens the drop-down, which the menu owns from now on.
    void insert_item(contextual_menu* drop_down);
    // Deletes the entries and the drop-downs.
    void clear_menu();

    const std::vector<contextual_menu*>& get_drop_downs() const { return drop_downs_; }
    const std::vector<sub_menu_toggle*>& get_entries() const { return entries_; }

private:
    void open(std::size_t k, bool with_alternate_mode);
    void close_all();
    bool menu_mode_here() const;

    std::vector<contextual_menu*> drop_downs_;
    std::vector<sub_menu_toggle*> entries_;
    label title_{"", invalid_id};
};

}  // namespace kelo::wixel
