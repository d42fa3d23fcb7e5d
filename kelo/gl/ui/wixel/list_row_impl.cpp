/*
 * Makes the strip of column labels for a row when the row is drawn or when a look-up names one of
 * the label ids, and drops it again on request. Making and refreshing both go through entry(), so
 * a row whose children have changed does neither. The strip goes in and out with the layout
 * locked, so the row's size stays as it was.
 */
#include "kelo/gl/ui/wixel/list_row.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/sub_list_button.h"

namespace kelo::wixel {

list_row::list_row(list& owner, const std::string& name, sub_list_button* button, list_item* entry)
    : widget("", invalid_id, true, false, true, point{0, 0}), owner_(owner), button_(button), entry_(entry)
{
    // Named after its entry. A row has no title bar to show the name in, so
    // it is not measured: the row's layout has already left it unshown.
    label_ = name;
    ++label_revision_;
}

list_row::~list_row() = default;

list_item* list_row::entry() const
{
    return children_.size() > 1 && children_[1] == entry_ ? entry_ : nullptr;
}

sub_list_button* list_row::button() const
{
    return !children_.empty() && children_[0] == button_ ? button_ : nullptr;
}

void list_row::show_columns()
{
    const list_item* e = entry();
    if (columns_ || !with_columns_ || !e || e->get_column_texts().empty())
        return;
    columns_ = owner_.make_column_strip(*e, columns_height_);
    // The row keeps its size (its minimum holds the strip's room): no layout
    // of the row or the list follows.
    const bool was_locked = update_locked_;
    // Set by hand around the insertion and then restored, not cleared, so that a row already
    // locked by its caller stays locked.
    update_locked_ = true;
    insert_item(columns_);
    update_locked_ = was_locked;
    owner_.note_columns_shown(*this);
}

void list_row::hide_columns()
{
    if (!columns_)
        return;
    widget* strip = columns_;
    // Cleared before the removal, so that nothing reached from remove_item finds a strip that is
    // on its way out.
    columns_ = nullptr;
    const bool was_locked = update_locked_;
    update_locked_ = true;
    remove_item(strip, true);
    update_locked_ = was_locked;
}

void list_row::refresh_cell(std::size_t column)
{
    const list_item* e = entry();
    if (!columns_ || !e || column >= e->get_column_texts().size())
        return;
    // Label ids start at 1 and columns at 0, so column 2 is looked up as id 3.
    item* cell = columns_->get_item(static_cast<std::int32_t>(column) + 1, item_type::label);
    if (!cell)
        return;
    cell->set_label(e->get_column_texts()[column]);
    cell->set_colors(e->get_column_color(column, 0), e->get_column_color(column, 1));
}

void list_row::show_columns_for(std::int32_t id)
{
    const list_item* e = entry();
    // With three column texts the ids 1 to 3 make the strip, while 0, negative ids and 4 leave the
    // row as it is.
    if (e && id >= 1 && static_cast<std::size_t>(id) <= e->get_column_texts().size())
        show_columns();
}

item* list_row::get_item(std::int32_t id, std::int32_t type)
{
    show_columns_for(id);
    return container::get_item(id, type);
}

item* list_row::get_item(std::int32_t id, const std::string& string_id, std::int32_t type)
{
    show_columns_for(id);
    return container::get_item(id, string_id, type);
}

std::vector<item*> list_row::get_items(std::int32_t id, std::int32_t type)
{
    show_columns_for(id);
    return container::get_items(id, type);
}

void list_row::on_draw(const point& origin, float alpha)
{
    show_columns();
    widget::on_draw(origin, alpha);
}

}  // namespace kelo::wixel
