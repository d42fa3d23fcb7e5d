#pragma once

#include "kelo/gl/ui/wixel/widget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::wixel {

class list;
class list_item;
class sub_list_button;

// The widget a list builds around one entry: the hidden sub-list button, the
// entry and, for an entry with column texts, the strip of column labels.
// The strip is drawing state: the row makes it when it is drawn or when its
// labels are looked up, and the list takes it back from rows it no longer
// draws, so rows off screen hold their entry and button only. The row keeps
// the size it has with the strip either way.
class list_row : public widget {
public:
    list_row(list& owner, const std::string& name, sub_list_button* button, list_item* entry);
    ~list_row() override;

    using container::get_item;
    item* get_item(std::int32_t id, std::int32_t type) override;
    item* get_item(std::int32_t id, const std::string& string_id, std::int32_t type) override;
    using container::get_items;
    std::vector<item*> get_items(std::int32_t id, std::int32_t type) override;
    void on_draw(const point& origin, float alpha) override;

    // The entry and the button the list built the row with, while they are
    // its children 1 and 0.
    list_item* entry() const;
    sub_list_button* button() const;

    // The row was built with column texts: its strip's labels take the
    // entry's height of that time. A row built without shows no strip.
    void reserve_columns(std::int32_t height)
    {
        with_columns_ = true;
        columns_height_ = height;
    }
    bool shows_columns() const { return columns_ != nullptr; }
    // Makes the strip of column labels when the entry has column texts.
    void show_columns();
    void hide_columns();
    // The label of the column follows the entry's text and colours.
    void refresh_cell(std::size_t column);

private:
    // A look-up of a column label's id (1 to the column count) makes the strip.
    void show_columns_for(std::int32_t id);

    list& owner_;
    sub_list_button* button_;
    list_item* entry_;
    widget* columns_ = nullptr;
    bool with_columns_ = false;
    std::int32_t columns_height_ = 0;
};

}  // namespace kelo::wixel
