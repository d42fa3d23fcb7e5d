// Size, limits, automatic sizing and the label of an item.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

// Keeps an item's size between its limits and its shown label fitted to its width. The setters
// store the new numbers and then call compute_size, which measures the text if automatic sizing is
// on, refits the label and passes the call on to the parent, so a change climbs the tree.
// update_locked_ is shared by compute_size and the lock_update pair: while it is set, compute_size
// returns at once.
extent item::size() const
{
    return size_;
}

std::int32_t item::width() const
{
    return size().width;
}

std::int32_t item::height() const
{
    return size().height;
}

extent item::min_size() const
{
    return min_size_;
}

extent item::max_size() const
{
    return max_size_;
}

// The maximum is applied last and so wins. With limits 20 and 100, a width of 150 becomes 100 and
// one of 5 becomes 20.
void item::set_size(std::int32_t w, std::int32_t h)
{
    // An equal size may be skipped only while automatic sizing is off; otherwise the call still
    // has to switch it off.
    if (extent{w, h} == size_ && !auto_resize_)
        return;
    size_.width = std::min(std::max(w, min_size_.width), max_size_.width);
    size_.height = std::min(std::max(h, min_size_.height), max_size_.height);
    // An explicit size ends automatic sizing.
    auto_resize_ = false;
    compute_size();
}

void item::set_size(const extent& s)
{
    set_size(s.width, s.height);
}

void item::set_width(std::int32_t w)
{
    set_size(w, size().height);
}

void item::set_height(std::int32_t h)
{
    set_size(size().width, h);
}

void item::set_min_size(std::int32_t w, std::int32_t h)
{
    if (extent{w, h} == min_size_)
        return;
    min_size_ = {w, h};
    // A minimum above the maximum lifts the maximum, so the limits never cross here: with maximum
    // 40 and size 30, a minimum of 50 makes both 50.
    max_size_.width = std::max(max_size_.width, w);
    max_size_.height = std::max(max_size_.height, h);
    size_.width = std::max(size_.width, w);
    size_.height = std::max(size_.height, h);
    compute_size();
}

void item::set_min_size(const extent& s)
{
    set_min_size(s.width, s.height);
}

void item::set_min_width(std::int32_t w)
{
    set_min_size(w, min_size_.height);
}

void item::set_min_height(std::int32_t h)
{
    set_min_size(min_size_.width, h);
}

void item::set_max_size(std::int32_t w, std::int32_t h)
{
    if (extent{w, h} == max_size_)
        return;
    max_size_ = {w, h};
    // The mirror of set_min_size: a lower maximum pulls the minimum and the size down with it.
    min_size_.width = std::min(min_size_.width, w);
    min_size_.height = std::min(min_size_.height, h);
    size_.width = std::min(size_.width, w);
    size_.height = std::min(size_.height, h);
    compute_size();
}

void item::set_size_limits(const extent& least, const extent& most)
{
    if (least == min_size_ && most == max_size_)
        return;
    max_size_ = most;
    // A minimum above the maximum is lowered to it, as set_max_size does.
    min_size_ = {std::min(least.width, most.width), std::min(least.height, most.height)};
    size_.width = std::min(std::max(size_.width, least.width), most.width);
    size_.height = std::min(std::max(size_.height, least.height), most.height);
    compute_size();
}

void item::set_max_size(const extent& s)
{
    set_max_size(s.width, s.height);
}

void item::set_max_width(std::int32_t w)
{
    set_max_size(w, max_size_.height);
}

void item::set_max_height(std::int32_t h)
{
    set_max_size(max_size_.width, h);
}

bool item::auto_resize() const
{
    return auto_resize_;
}

void item::set_auto_resize(bool value)
{
    // Switching off keeps the last computed size; only switching on measures again.
    auto_resize_ = value;
    if (value)
        compute_size();
}

void item::compute_size()
{
    // Re-entered through update_label or the parent: the outer call finishes.
    if (update_locked_)
        return;
    update_locked_ = true;
    if (auto_resize_) {
        wixel_interface* ui = wixel_interface::current();
        const bool has_font = ui && ui->metrics().has_font(font_);
        // The 8 pixels of padding match the width() - 8 in update_label: a text of 60 gives a
        // width of 68, which leaves exactly 60 to fit it in.
        std::int32_t w = has_font ? ui->metrics().text_width(label_, font_) + 8 : 8;
        const std::int32_t h = has_font ? static_cast<std::int32_t>(ui->metrics().line_height(font_) * 1.25) : 0;
        w = std::min(std::max(w, min_size_.width), max_size_.width);
        size_ = {w, h};
    }
    // Must follow the sizing, as it cuts the label to the present width. The parent comes last,
    // when this item's size is settled.
    update_label();
    if (parent_)
        parent_->compute_size();
    update_locked_ = false;
}

void item::lock_update()
{
    // A flag, not a count: one unlock_update ends any number of locks. Sizes set meanwhile are
    // stored, but labels and parents wait for a relayout.
    update_locked_ = true;
}

void item::unlock_update(bool relayout)
{
    update_locked_ = false;
    if (relayout)
        compute_size();
}

void item::update_label()
{
    wixel_interface* ui = wixel_interface::current();
    // Without an interface there are no font metrics, so the label is shown uncut and label_size_
    // stays as it was.
    if (!ui) {
        displayed_label_ = label_;
        return;
    }
    std::int32_t label_width = 0;
    ui->metrics().fit_text(label_, width() - 8, font_, displayed_label_, label_width, "...");
    const std::int32_t line_height = ui->metrics().has_font(font_) ? ui->metrics().line_height(font_) : 0;
    label_size_ = {label_width, line_height};
}

void item::set_label(const std::string& text)
{
    if (text == label_)
        return;
    label_ = text;
    // label_ holds a single line; the tooltip below gets the text with its line breaks.
    std::replace(label_.begin(), label_.end(), '\n', ' ');
    ++label_revision_;
    displayed_label_ = label_;
    // Under automatic sizing a new text changes the width too, and compute_size refits the label
    // itself.
    if (!auto_resize_)
        update_label();
    else
        compute_size();
    if (use_label_as_tooltip_)
        set_tooltip(text);
}

}  // namespace kelo::wixel
