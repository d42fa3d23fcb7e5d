// How a container sizes itself from its children and places them: anchors,
// stack, row and grid, the scroll bars and the menu bar.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

// Measures the children, derives the container's size from them and gives each its place.
// compute_viewport comes first: it adds up the room needed, settles the size and the scroll bars,
// stores the results and then calls compute_positions, which relies on them. Grid children are the
// exception and are placed while measuring. Scrolling leaves these positions alone and sets a
// display offset on every child instead. Sums run in 64 bits and are brought back to 32 bits by
// clamp_size. Maximizing records the old geometry so that leaving it can put it back.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    // C++ division cuts towards zero, so a negative quotient with a remainder needs one less: -7 /
    // 2 gives -3 with remainder -1, and the result is -4.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int32_t clamp_size(std::int64_t value, std::int32_t low, std::int32_t high)
{
    // The upper limit wins if the two cross: value 50 with low 100 and high 80 gives 80.
    // std::clamp does not allow such limits.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(value, low), high));
}

}  // namespace

// With 100 pixels, cells of 30 and spacing 10, the plain division gives 3 columns, but those need
// 110. The second bound, (100 + 10) / (30 + 10), gives 2, which take 70.
std::int32_t container::grid_columns(std::int64_t avail, std::int64_t cell_width, std::int64_t spacing,
                                     std::int64_t count)
{
    // The final clamp needs a count of at least 1, and callers divide by the result.
    if (count <= 0)
        return 1;
    cell_width = std::max<std::int64_t>(cell_width, 1);
    // The widest column count c with (c - 1) * spacing + c * cell_width <= avail,
    // starting from avail / cell_width as a search downwards would.
    std::int64_t columns = avail / cell_width;
    // With a negative spacing as large as a cell, more columns do not need more width and the
    // division would have a divisor of zero or less, so the starting count is tested directly.
    if (cell_width + spacing > 0)
        columns = std::min(columns, floor_div(avail + spacing, cell_width + spacing));
    else if ((columns - 1) * spacing + columns * cell_width > avail)
        columns = 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(columns, 1, count));
}

// 0 stacks the flowing children downwards, 1 puts them in a row and 2 in a grid. With another
// value they are neither measured nor placed.
void container::set_items_layout(std::int32_t layout)
{
    items_layout_ = layout;
    compute_size();
}

// Applies to the stack alone: 0 centres, 2 moves to the right edge and other values keep the left.
void container::set_items_alignment(std::int32_t horizontal)
{
    items_h_alignment_ = horizontal;
    compute_size();
}

void container::set_scroll_modes(std::int32_t horizontal, std::int32_t vertical)
{
    h_scroll_mode_ = horizontal;
    v_scroll_mode_ = vertical;
    compute_size();
}

// This room and the corner's are not added up; the larger one shortens the horizontal bar.
void container::set_h_scroll_end_room(std::int32_t pixels)
{
    h_scroll_end_room_ = std::max(pixels, 0);
    compute_size();
}

void container::compute_viewport()
{
    const std::int32_t edge = edge_margin_;
    const std::int32_t spacing = inner_spacing_;
    const std::int32_t bar_h = bar_size().height;
    std::int64_t cw = edge;
    std::int64_t ch = edge;
    std::int64_t menu_h = 0;
    if (menu_) {
        menu_->set_auto_resize(true);
        // compute_positions builds the same sum with the same 4 pixels; the two must stay equal or
        // the children no longer match the measured height.
        menu_h = std::int64_t{menu_->height()} + 4;
        cw = std::max<std::int64_t>(cw, menu_->width());
    }
    const std::int64_t y0 = bar_h + menu_h + edge;

    std::vector<item*> flow;
    for (item* child : children_) {
        if (!child->visible())
            continue;
        const extent s = child->size();
        const point p = child->position();
        // Placement 1 flows with the layout, 0 stands at its own position and counts up to its far
        // edges, and the rest are anchored and need just their size beside the margin.
        if (child->get_placement() == 1) {
            flow.push_back(child);
        } else if (child->get_placement() == 0) {
            cw = std::max<std::int64_t>(cw, std::int64_t{p.x} + s.width);
            ch = std::max<std::int64_t>(ch, std::int64_t{p.y} + s.height);
        } else {
            cw = std::max<std::int64_t>(cw, std::int64_t{s.width} + edge);
            ch = std::max<std::int64_t>(ch, s.height + y0);
        }
    }

    std::int32_t w = size_.width;
    std::int32_t h = size_.height;
    const std::int64_t n = static_cast<std::int64_t>(flow.size());
    // With a bar of 20, no menu, a margin of 8, spacing 4 and two children 30 high, y runs from 28
    // to 88, gains one gap to reach 92, and the height becomes 100.
    if (items_layout_ == 0) {
        std::int64_t y = y0;
        for (const item* child : flow) {
            cw = std::max<std::int64_t>(cw, std::int64_t{child->width()} + edge);
            y += child->height();
        }
        // Spacing lies between children, so a lone child adds none and an empty flow must not
        // subtract one.
        if (n > 1)
            y += (n - 1) * spacing;
        cw += edge;
        ch = std::max(ch, y) + edge;
    } else if (items_layout_ == 1) {
        std::int64_t x = edge;
        for (const item* child : flow) {
            x += child->width();
            ch = std::max<std::int64_t>(ch, child->height() + y0);
        }
        if (n > 1)
            x += (n - 1) * spacing;
        cw = std::max(cw, x) + edge;
        ch += edge;
    } else if (items_layout_ == 2 && n > 0) {
        std::int32_t cell_w = 1;
        std::int32_t cell_h = 1;
        for (const item* child : flow) {
            cell_w = std::max(cell_w, child->width());
            cell_h = std::max(cell_h, child->height());
        }
        // This is still the answer of the previous layout, since this pass decides on the bars
        // further down. The reset of the flags therefore has to stay below the grid.
        const bool v_room = v_scroll_bar_ && v_scroll_shown_;
        const std::int64_t avail =
            std::int64_t{auto_resize_ ? max_size_.width : w} - 2 * edge - (v_room ? scroll_bar_room : 0);
        const std::int64_t cols = grid_columns(avail, cell_w, spacing, n);
        // Rounds up for a last row that is not full: 7 children in 3 columns take 3 rows.
        const std::int64_t rows = n / cols + (n % cols != 0 ? 1 : 0);
        cw = std::max(cw, cols * cell_w + (cols - 1) * spacing + edge) + edge;
        ch = std::max(ch, rows * cell_h + (rows - 1) * spacing + menu_h + bar_h + 2 * edge) + edge;
        std::int64_t x = edge;
        std::int64_t y = menu_h + bar_h + edge;
        std::int64_t column = 0;
        // Placed here because the columns and the cell size are known only here; compute_positions
        // passes over flowing children in a grid.
        for (item* child : flow) {
            place(*child, {clamp_size(x, -no_limit, no_limit), clamp_size(y, -no_limit, no_limit)});
            if (++column == cols) {
                column = 0;
                x = edge;
                y += std::int64_t{cell_h} + spacing;
            } else {
                x += std::int64_t{cell_w} + spacing;
            }
        }
    }

    if (auto_resize_) {
        w = clamp_size(cw, min_size_.width, max_size_.width);
        h = clamp_size(ch, min_size_.height, max_size_.height);
    }

    h_scroll_shown_ = false;
    v_scroll_shown_ = false;
    // Run up to twice, because each bar takes room from the other direction. The room is added to
    // the content once at most, as the second run happens only if the first showed nothing.
    const auto show_h = [&] {
        if (!(h_scroll_mode_ == scroll_always || (h_scroll_mode_ == scroll_when_needed && cw > w)))
            return;
        add_h_scroll_bar();
        if (!h_scroll_bar_)
            return;
        ch += scroll_bar_room;
        // A container that fits itself grows by the bar's room up to its maximum, so the bar does
        // not by itself force the other one.
        if (auto_resize_)
            h = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{h} + scroll_bar_room, max_size_.height));
        h_scroll_shown_ = true;
    };
    show_h();
    if (v_scroll_mode_ == scroll_always || (v_scroll_mode_ == scroll_when_needed && ch > h)) {
        add_v_scroll_bar();
        if (v_scroll_bar_) {
            cw += scroll_bar_room;
            if (auto_resize_)
                w = static_cast<std::int32_t>(
                    std::min<std::int64_t>(std::int64_t{w} + scroll_bar_room, max_size_.width));
            v_scroll_shown_ = true;
        }
    }
    // The vertical bar has just widened cw, so content that fitted before may now need the
    // horizontal bar.
    if (!h_scroll_shown_)
        show_h();

    if (h_scroll_shown_) {
        // Leaves the corner free for the resize grip or for the other bar. With a width of 200, a
        // hotspot of 16 and an end room of 30, the bar is 200 - 30 - 4 = 166 long.
        const std::int32_t corner = resizable_ || v_scroll_shown_ ? hotspot_size_.width : 0;
        const std::int32_t length = w - std::max(corner, h_scroll_end_room_) - 4;
        // In a container too small for it, the bar keeps its last length instead of getting a
        // negative one.
        if (length > 0)
            h_scroll_bar_->set_size(length, scroll_bar_thickness);
        place(*h_scroll_bar_, {2, h - scroll_bar_thickness});
        h_scroll_bar_->set_placement(0);
    }
    if (v_scroll_shown_) {
        // The vertical slider stores its length as its width.
        const std::int64_t length =
            h - menu_h - (resizable_ || h_scroll_shown_ ? hotspot_size_.height : 0) - bar_h - 4;
        if (length > 0)
            v_scroll_bar_->set_size(static_cast<std::int32_t>(length), scroll_bar_thickness);
        place(*v_scroll_bar_, {w - scroll_bar_thickness, clamp_size(menu_h + 2 + bar_h, 0, no_limit)});
        v_scroll_bar_->set_placement(0);
    }

    // Taken before ch is raised to the visible height, so it tells what the content itself needs.
    fitted_content_height_ = clamp_size(ch, 0, no_limit);
    if (!auto_resize_) {
        cw = std::max<std::int64_t>(cw, w);
        ch = std::max<std::int64_t>(ch, h);
    }
    // Has to be stored before compute_positions, which reads these sizes and not the local ones.
    size_ = {w, h};
    content_size_ = {clamp_size(cw, 0, no_limit), clamp_size(ch, 0, no_limit)};
    bar_size_.width = w;
    if (menu_) {
        // The menu's natural width was counted above; now it is stretched over the whole width.
        menu_->set_size(w, menu_->height());
        place(*menu_, {0, bar_h});
        menu_->set_placement(0);
    }
    compute_positions();
}

void container::compute_positions()
{
    // In 64 bits: sizes a layout computed reach the 32-bit limit.
    const std::int64_t edge = edge_margin_;
    const std::int64_t spacing = inner_spacing_;
    const std::int64_t menu_h = menu_ ? std::int64_t{menu_->height()} + 4 : 0;
    const std::int64_t x0 = edge;
    const std::int64_t y0 = std::int64_t{bar_size().height} + edge + menu_h;
    const std::int64_t w = size_.width;
    // Anchors refer to the whole content, so a child anchored to the right sits at the content's
    // end and scrolls with it.
    const std::int64_t span_w = std::max<std::int64_t>(content_size_.width, w);
    const std::int64_t span_h = std::max<std::int64_t>(content_size_.height, size_.height);
    const std::int64_t vbar = v_scroll_shown_ ? scroll_bar_room : 0;
    const std::int64_t hbar = h_scroll_shown_ ? scroll_bar_room : 0;
    const auto at = [](std::int64_t x, std::int64_t y) {
        return point{clamp_size(x, -no_limit, no_limit), clamp_size(y, -no_limit, no_limit)};
    };

    std::int64_t flow_x = x0;
    std::int64_t flow_y = y0;
    for (item* child : children_) {
        if (!child->visible())
            continue;
        const std::int32_t mode = child->get_placement();
        const std::int64_t cwid = child->width();
        const std::int64_t chei = child->height();
        if (mode >= 2) {
            const std::int32_t column = mode > 10 ? 0 : (mode - 2) % 3;  // 0 start, 1 centre, 2 end
            const std::int32_t line = mode > 10 ? 0 : (mode - 2) / 3;
            // Centred in a span of 300 with margins of 10 and no bar, a child 100 wide gets 280 /
            // 2 - 50 + 10 = 100.
            const std::int64_t xs[] = {x0, (span_w - x0 - edge - vbar) / 2 - cwid / 2 + x0, span_w - edge - vbar - cwid};
            const std::int64_t ys[] = {y0, (span_h - y0 - edge - hbar) / 2 - chei / 2 + y0, span_h - edge - hbar - chei};
            place(*child, at(xs[column], ys[line]));
        } else if (mode == 1 && items_layout_ == 0) {
            std::int64_t x = x0;
            // The stack aligns within the visible width, not the content, and a child wider than
            // that starts at the margin so that its left edge stays reachable.
            if (items_h_alignment_ == 0)
                x = std::max((w - cwid) / 2 - (v_scroll_shown_ ? scroll_bar_room / 2 : 0), edge);
            else if (items_h_alignment_ == 2)
                x = std::max(w - cwid - edge - vbar, edge);
            place(*child, at(x, flow_y));
            flow_y += chei + spacing;
        } else if (mode == 1 && items_layout_ == 1) {
            place(*child, at(flow_x, y0));
            flow_x += cwid + spacing;
        }
    }
}

void container::compute_scroll_offsets()
{
    const point shift = scroll_offsets();
    // Negated because scrolling to the right moves the children left. The loop covers children_
    // alone, so the bars and the menu get no shift from it.
    for (item* child : children_)
        child->set_display_offset({-shift.x, -shift.y});
}

void container::add_h_scroll_bar()
{
    if (h_scroll_bar_)
        return;
    wixel_interface* ui = wixel_interface::current();
    std::unique_ptr<item> bar = ui ? ui->make_scroll_bar(false) : nullptr;
    if (!bar)
        return;
    bar->set_size(bar->size().width, scroll_bar_thickness);
    // The container owns the bar, so the captured pointer stays valid as long as the bar does.
    // Moving the bar shifts the children without a new layout.
    bar->set_callback([this](event&) { compute_scroll_offsets(); });
    // set_scroll_bars replaces both bars, so the other one is passed through or it would be lost.
    set_scroll_bars(std::move(bar), std::move(v_scroll_bar_));
}

void container::add_v_scroll_bar()
{
    if (v_scroll_bar_)
        return;
    wixel_interface* ui = wixel_interface::current();
    std::unique_ptr<item> bar = ui ? ui->make_scroll_bar(true) : nullptr;
    if (!bar)
        return;
    bar->set_size(bar->size().width, scroll_bar_thickness);
    bar->set_callback([this](event&) { compute_scroll_offsets(); });
    set_scroll_bars(std::move(h_scroll_bar_), std::move(bar));
}

void container::set_vertical_scroll(double value)
{
    if (!v_scroll_shown_)
        return;
    auto* bar = dynamic_cast<double_value_access*>(v_scroll_bar_.get());
    if (bar && bar->get_value() != value) {
        bar->set_value_field(std::clamp(value, 0.0, 1.0));
        bar->update_value_text();
    }
    // Done even when the value was already right, so the children match the bar after each call on
    // a shown bar.
    compute_scroll_offsets();
}

void container::set_horizontal_scroll(double value)
{
    if (!h_scroll_shown_)
        return;
    auto* bar = dynamic_cast<double_value_access*>(h_scroll_bar_.get());
    if (bar && bar->get_value() != value) {
        bar->set_value_field(std::clamp(value, 0.0, 1.0));
        bar->update_value_text();
    }
    compute_scroll_offsets();
}

// Both columns are content pixels and right is included. With content 500, width 200 and no
// vertical bar, showing 250 to 279 from offset 0 wants 279 - 200 + 1 = 80. Returns true only when
// the content is moved.
bool container::scroll_to_show_columns(std::int32_t left, std::int32_t right)
{
    if (!h_scroll_shown_ || !dynamic_cast<const double_value_access*>(h_scroll_bar_.get()))
        return false;
    // The bar's share moves the content by up to content - width; a shown
    // vertical bar covers its own room at the right.
    const std::int64_t range = std::int64_t{content_size_.width} - size_.width;
    const std::int64_t visible = std::int64_t{size_.width} - (v_scroll_shown_ ? scroll_bar_room : 0);
    if (range <= 0 || visible <= 0)
        return false;
    const std::int64_t offset = scroll_offsets().x;
    std::int64_t wanted = offset;
    // A span wider than the view cannot be shown whole, so its left end takes precedence.
    if (left < offset || std::int64_t{right} - left >= visible)
        wanted = left;
    else if (right >= offset + visible)
        wanted = std::int64_t{right} - visible + 1;
    wanted = std::clamp<std::int64_t>(wanted, 0, range);
    if (wanted == offset)
        return false;
    // Half a pixel more: the offset is the share times the range, truncated.
    double share = (static_cast<double>(wanted) + 0.5) / static_cast<double>(range);
    // At the ends the exact share is used: half a pixel more would leave the bar just off 0 or
    // push it past 1.
    if (wanted == 0 || wanted == range)
        share = wanted == 0 ? 0.0 : 1.0;
    set_horizontal_scroll(share);
    return true;
}

bool container::wheel_scroll(std::int32_t action)
{
    auto* bar = dynamic_cast<double_value_access*>(v_scroll_bar_.get());
    if (!v_scroll_shown_ || !bar)
        return false;
    const double v = bar->get_value();
    const double ch = content_size_.height;
    // The bracket is the visible share of the content. At height 200 and content 1000 the step is
    // 0.2 * 0.3 = 0.06, which is 48 of the 800 hidden pixels.
    const double step = ch != 0.0 ? (1.0 - (ch - size_.height) / ch) * 0.3 : 0.3;
    double next = v;
    if (action == mouse_state::wheel_away && v > 0.0)
        next = v - step;
    else if (action == mouse_state::wheel_towards && v < 1.0)
        next = v + step;
    else
        return false;
    // Reached only if there was way left in that direction; at the end of the bar the function has
    // already returned false.
    if (next != v) {
        bar->set_value_field(std::clamp(next, 0.0, 1.0));
        bar->update_value_text();
    }
    compute_scroll_offsets();
    return true;
}

// Meant for a container that is not maximized yet, since a second call would record the maximized
// geometry as the old one.
void container::enter_maximized(const point& position, const extent& size)
{
    const bool auto_resize = auto_resize_;
    old_position_ = position_;
    old_size_ = size_;
    old_content_size_ = content_size_;
    save_descendant_reference_sizes();
    // Off while the size is set, or the layout would fit the container to its content instead of
    // the given size.
    auto_resize_ = false;
    position_ = position;
    placement_ = 0;
    maximized_ = true;
    set_size(size);
    auto_resize_ = auto_resize;
}

void container::leave_maximized()
{
    const bool auto_resize = auto_resize_;
    auto_resize_ = false;
    if (old_position_) {
        position_ = *old_position_;
        placement_ = 0;
    }
    // Receives itself as a parameter because a lambda cannot call itself by name. It does not
    // enter containers that fit themselves to their content, so those and everything below them
    // keep their present sizes.
    const auto take_back = [](container& c, const auto& self) -> void {
        if (c.old_size_)
            c.size_ = *c.old_size_;
        if (c.old_content_size_)
            c.content_size_ = *c.old_content_size_;
        c.maximized_ = false;
        for (item* child : c.children_)
            if (auto* inner = dynamic_cast<container*>(child); inner && !inner->auto_resize())
                self(*inner, self);
    };
    take_back(*this, take_back);
    // Runs after the whole subtree has its old sizes back, as the layout measures the children,
    // and with automatic sizing still off so that the restored size holds.
    compute_size();
    auto_resize_ = auto_resize;
}

}  // namespace kelo::wixel
