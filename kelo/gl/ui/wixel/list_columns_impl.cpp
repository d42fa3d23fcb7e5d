// A list's column labels: the strip of labels a row shows beside its entry
// is made when the row is drawn and taken back once the row is no longer
// drawn; the cells' texts and colours live in the entries meanwhile.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/list_row.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace kelo::wixel {

// Builds, measures and retires the label strips, all placed by the offset and width stored here. A
// strip's extent is measured once and cached in strip_extents_, which a new layout empties because
// the old widths no longer hold. Rows that show a strip are recorded by note_columns_shown(), and
// hide_undrawn_columns() later goes through that record and drops those the current frame didn't
// draw. set_cell() writes to the entry first and then refreshes the row, if there is one.
void list::set_column_layout(std::int32_t offset, std::int32_t width)
{
    column_offset_ = offset;
    column_width_ = width;
    strip_extents_.clear();
}

// The caller owns the returned widget. Three texts with a column_width_ of 80 give a strip 240
// wide, whose cells have the ids 1 to 3.
widget* list::make_column_strip(const list_item& entry, std::int32_t height) const
{
    const auto& texts = entry.get_column_texts();
    auto* columns = new widget("", invalid_id, true, false, true, point{0, 0});
    columns->set_accept_focus(false);
    columns->set_auto_resize(true);
    columns->set_items_layout(1);
    columns->set_items_alignment(2);
    columns->set_scroll_modes(scroll_never, scroll_never);
    columns->set_size(static_cast<std::int32_t>(texts.size()) * column_width_, height);
    columns->set_position(column_offset_, 0);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        label cell(texts[k], static_cast<std::int32_t>(k) + 1);
        cell.set_label(texts[k]);
        cell.set_colors(entry.get_column_color(k, 0), entry.get_column_color(k, 1));
        cell.set_automatic_color(false);
        cell.set_size(column_width_, height);
        cell.set_label_icon(entry.get_column_skin_type());
        columns->insert_item(cell);
    }
    columns->set_colors(entry.get_colors()[0], entry.get_colors()[1]);
    columns->set_automatic_color(false);
    return columns;
}

extent list::column_strip_extent(const list_item& entry)
{
    // The texts themselves are not in the key: entries with equal column count, height and skin
    // type share one measurement, made on a strip that is deleted right away.
    const auto key = std::make_tuple(entry.get_column_texts().size(), entry.height(), entry.get_column_skin_type());
    const auto known = strip_extents_.find(key);
    if (known != strip_extents_.end())
        return known->second;
    const std::unique_ptr<widget> strip(make_column_strip(entry, entry.height()));
    return strip_extents_[key] = strip->size();
}

void list::note_columns_shown(list_row& row)
{
    // The weak pointer tells later whether the row still exists, which the raw pointer can't.
    rows_with_columns_.emplace_back(&row, row.lifetime());
}

void list::hide_undrawn_columns()
{
    const wixel_interface* ui = wixel_interface::current();
    if (!ui || rows_with_columns_.empty())
        return;
    const std::uint64_t frame = ui->get_frame_counter();
    const auto hidden = [frame](const std::pair<list_row*, std::weak_ptr<const void>>& shown) {
        // The expiry test has to come first, as it keeps the pointer of a destroyed row from being
        // followed. Returning true removes the record.
        if (shown.second.expired() || !shown.first->shows_columns())
            return true;
        if (shown.first->get_last_drawn_frame() == frame)
            return false;
        shown.first->hide_columns();
        return true;
    };
    rows_with_columns_.erase(std::remove_if(rows_with_columns_.begin(), rows_with_columns_.end(), hidden),
                             rows_with_columns_.end());
}

void list::set_cell(list_item& entry, std::int32_t column, const std::string& text, const rgba& color)
{
    // A negative column would turn into a huge index in the cast below.
    if (column < 0)
        return;
    const auto k = static_cast<std::size_t>(column);
    entry.set_column_cell(k, text, color);
    item* row = entry.get_parent();
    // Only an exact list_row matches, not a class derived from it. Otherwise the new cell just
    // stays in the entry.
    if (row && typeid(*row) == typeid(list_row))
        static_cast<list_row*>(row)->refresh_cell(k);
}

}  // namespace kelo::wixel
