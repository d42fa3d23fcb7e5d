#pragma once

#include "kelo/gl/ui/wixel/toggle.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelo::wixel {

// The background of a list row: the selection red when selected, else by
// the parity of the row index (-1, no list yet, counts as odd).
rgba row_state_color(bool selected, std::int32_t row_index);

// The entry of one row of a list: a toggle whose value is the row's
// selection, drawn as the row's background, with the row index, the
// caller's custom id, the tree level and the collapsed state. The list does
// the selection: presses go on to it. Events carry the row index as id and
// the custom id as caller id. Main thread only.
class list_item : public toggle {
public:
    static constexpr std::int32_t type_code = 14;

    list_item(const std::string& name, std::int32_t custom_id);
    ~list_item() override;

    std::int32_t type() const override { return type_code; }
    void set_label(const std::string& text) override;
    void set_size(std::int32_t w, std::int32_t h) override;
    using toggle::set_size;
    std::string tooltip() const override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool mouse_event(mouse_state& state) override;
    void select() override;
    void throw_value_event() override;
    void throw_label_event() override;
    bool update_row_vertices(const point& origin, float alpha) override;
    bool draw_row(const point& origin, float alpha) override;

    std::int32_t get_row_index() const { return row_index_; }
    void set_row_index(std::int32_t index) { row_index_ = index; }
    std::int32_t get_custom_id() const { return custom_id_; }
    void set_custom_id(std::int32_t id) { custom_id_ = id; }
    std::int32_t get_level() const { return level_; }
    void set_level(std::int32_t level) { level_ = level; }
    bool is_collapsed() const { return collapsed_; }
    void set_collapsed(bool value) { collapsed_ = value; }
    bool is_draggable() const { return draggable_; }
    void set_draggable(bool value) { draggable_ = value; }
    std::int32_t get_column_skin_type() const { return column_skin_type_; }
    void set_column_skin_type(std::int32_t skin_type) { column_skin_type_ = skin_type; }
    const std::vector<std::string>& get_column_texts() const { return column_texts_; }
    void set_column_texts(std::vector<std::string> texts);
    // The text and colour (first and second) of one column; nothing for a
    // column the entry has no text for. The list shows them in the row's
    // column labels (list::set_cell).
    void set_column_cell(std::size_t column, const std::string& text, const rgba& color);
    // Colour `which` (0 first, 1 second) of a column's label: the one set
    // for the column, else the entry's own.
    const rgba& get_column_color(std::size_t column, std::size_t which) const;
    // The row background colour for the current state.
    rgba get_state_color() const { return row_state_color(value_, row_index_); }
    // The background the row is drawn with: the state colour, or with
    // automatic colour off the entry's own colour for its state. A selected
    // row whose own colour is clear takes the selection colour, so that a
    // selection is never invisible.
    rgba get_background_color() const;

protected:
    void throw_extra_icon_event() override;

private:
    // An event of this row: type 14, the row index, the custom id.
    event row_event(std::int32_t kind) const;

    std::int32_t column_skin_type_ = 0;
    std::vector<std::string> column_texts_;
    // One per column once a cell colour is set; an alpha that is not a
    // number marks a column without one.
    std::vector<rgba> column_colors_;
    std::int32_t row_index_ = -1;
    std::int32_t custom_id_ = -1;
    std::int32_t level_ = 0;
    bool collapsed_ = true;
    bool draggable_ = true;
};

}  // namespace kelo::wixel
