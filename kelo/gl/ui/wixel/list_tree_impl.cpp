// The list's layout (flat and tree), its automatic row width, tree queries,
// tree insertion, collapse and expand.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/sub_list_button.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelo::wixel {

// Widths are set first, then the parts of each row are placed, and only then does the container's
// own pass run over the rows. The span record is forgotten last, so the next child_at builds it
// from the new positions.
void list::compute_viewport()
{
    settle_rows();
    if (auto_size_mode_)
        apply_auto_width();
    if (max_level_ == 0)
        layout_flat();
    else
        layout_tree();
    container::compute_viewport();
    row_spans_.forget();
}

// Gives all entries the width of the widest one. Natural widths are remembered together with the
// name they were measured for, so only entries that are new, renamed or known with width 0 are
// measured again. With natural widths of 80, 120 and 95, all three entries end up 120 wide.
void list::apply_auto_width()
{
    const std::vector<list_item*> items = get_list_items();
    if (items.empty())
        return;
    max_item_width_ = 0;
    for (list_item* e : items) {
        auto& known = natural_widths_[e];
        if (known.second == 0 || known.first != e->get_name()) {
            e->set_auto_resize(true);
            // Read before the loop below stretches the entry: after that, width() would give the
            // common width and the list could not get narrower again.
            known = {e->get_name(), e->width()};
        }
        max_item_width_ = std::max(max_item_width_, known.second);
    }
    items_size_.width = max_item_width_;
    for (list_item* e : items)
        e->set_size(max_item_width_, e->height());
    widths_pending_ = false;
}

// The layout without levels: no button shows, the entry starts at the row's left edge, and the row
// is visible exactly when its entry is. Children that lack a button or an entry are left alone.
void list::layout_flat()
{
    for (item* row : children_) {
        sub_list_button* b = button_of(row);
        list_item* e = entry_of(row);
        if (!b || !e)
            continue;
        b->set_visible(false);
        e->set_position(0, 0);
        row->set_visible(e->visible());
    }
}

// One pass from top to bottom works out indent, button and visibility from the levels alone. The
// variable hiding holds the level of the outermost collapsed entry whose subtree is being passed,
// or open when there is none. For levels 0, 1, 2, 1 with the second row collapsed, hiding becomes
// 1 there, the level 2 row is hidden, and the next level 1 row sets hiding back to open.
void list::layout_tree()
{
    constexpr std::int32_t open = std::numeric_limits<std::int32_t>::max();
    const std::int32_t h = items_size_.height;
    std::int32_t hiding = open;
    const std::int32_t count = row_count();
    for (std::int32_t r = 0; r < count; ++r) {
        item* row = children_[static_cast<std::size_t>(r)];
        sub_list_button* b = button_of(row);
        list_item* e = entry_of(row);
        if (!b || !e)
            continue;
        const std::int32_t level = e->get_level();
        if (level <= hiding)
            hiding = open;
        const list_item* next = r + 1 < count ? get_list_item_at_index(r + 1) : nullptr;
        // Multiplied in 64 bits, so that a large level cannot overflow before the cap applies.
        // With an indentation of 20 and a cap of 100, level 3 gives 60 and level 7 gives 100.
        const auto indent = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{level} * indentation_, max_indentation_));
        if (next && next->get_level() > level) {
            // A collapsed entry inside a subtree that is already hidden must not take over: hiding
            // would move to its deeper level, and that row would show again.
            if (level < hiding && e->is_collapsed())
                hiding = level;
            b->set_position(indent, 0);
            b->set_size(h, h);
            b->set_collapsed(e->is_collapsed());
            b->set_visible(true);
            // The button is a square of side h, so the entry starts h past the indent. Rows
            // without children use the same offset, which keeps siblings lined up whether or not
            // they have a button.
            e->set_position(h + indent, 0);
            e->compute_size();
            row->set_visible(level <= hiding);
        } else {
            b->set_visible(false);
            e->set_position(indent + h, 0);
            e->compute_size();
            row->set_visible(e->visible() && level <= hiding);
        }
    }
}

// ---- tree queries ----------------------------------------------------------

bool list::has_sub_items(const list_item* entry) const
{
    settle_rows();
    // The index kept in the entry counts only if the list holds that same entry at that row, so an
    // entry that is not in this list gives false.
    if (!entry || get_list_item_at_index(entry->get_row_index()) != entry)
        return false;
    const list_item* next = get_list_item_at_index(entry->get_row_index() + 1);
    return next && next->get_level() > entry->get_level();
}

// Collects the rows after the entry up to subtree_end, in row order and without the entry itself.
// A null entry, or one the list does not hold, gives an empty result.
std::vector<list_item*> list::get_descendants(const list_item* entry) const
{
    settle_rows();
    std::vector<list_item*> out;
    if (!entry || get_list_item_at_index(entry->get_row_index()) != entry)
        return out;
    const std::int32_t index = entry->get_row_index();
    const std::int32_t end = subtree_end(index);
    for (std::int32_t r = index + 1; r < end; ++r)
        out.push_back(get_list_item_at_index(r));
    return out;
}

// Keeps only the descendants exactly one level deeper: below a level 1 entry, rows at levels 2, 3
// and 2 give the two at level 2. A null entry has no descendants, so its level is never read.
std::vector<list_item*> list::get_children(const list_item* entry) const
{
    std::vector<list_item*> out;
    for (list_item* d : get_descendants(entry))
        if (d->get_level() == entry->get_level() + 1)
            out.push_back(d);
    return out;
}

// A test on row ranges, which needs no walk through the levels between. An entry is not its own
// descendant, and the last comparison turns away an entry that merely carries a row number inside
// the range.
bool list::is_descendant(const list_item* ancestor, const list_item* entry) const
{
    settle_rows();
    if (!ancestor || !entry || get_list_item_at_index(ancestor->get_row_index()) != ancestor)
        return false;
    const std::int32_t r = entry->get_row_index();
    return r > ancestor->get_row_index() && r < subtree_end(ancestor->get_row_index()) &&
           get_list_item_at_index(r) == entry;
}

// The entry becomes the parent's last child: with the parent at row 2 and its subtree ending
// before row 6, it goes in at row 6, one level deeper. A parent the list does not hold makes it a
// level 0 entry at the end. While batching, the built row is handed to add_pending instead.
void list::insert_item_under(list_item* parent, list_item* entry)
{
    if (!entry)
        return;
    if (batching()) {
        if (holds_while_batching(parent))
            add_pending(parent, build_row(entry, -1, parent->get_level() + 1));
        else
            add_pending(nullptr, build_row(entry, -1, 0));
        return;
    }
    settle_rows();
    const std::int32_t p = index_of(parent);
    if (p < 0) {
        insert_item_at(entry, row_count(), 0);
        return;
    }
    insert_item_at(entry, subtree_end(p), parent->get_level() + 1);
}

// The entry takes the row and the level of next, so it becomes the sibling directly above it. The
// fallback is the same as in insert_item_under: the end of the list at level 0.
void list::insert_item_before(list_item* next, list_item* entry)
{
    if (!entry)
        return;
    if (batching()) {
        if (holds_while_batching(next))
            add_pending_before(next, build_row(entry, -1, next->get_level()));
        else
            add_pending(nullptr, build_row(entry, -1, 0));
        return;
    }
    settle_rows();
    const std::int32_t n = index_of(next);
    if (n < 0) {
        insert_item_at(entry, row_count(), 0);
        return;
    }
    insert_item_at(entry, n, next->get_level());
}

// ---- collapse and expand ---------------------------------------------------

void list::collapse(std::int32_t index, bool recursive)
{
    settle_rows();
    list_item* root = get_list_item_at_index(index);
    if (!root || root->is_collapsed())
        return;
    root->set_collapsed(true);
    const std::vector<list_item*> subtree = get_descendants(root);
    if (recursive)
        for (list_item* d : subtree)
            d->set_collapsed(true);
    compute_size();
    bool deselected = false;
    // Rows that are now hidden may not stay selected. The flag gathers the changes, so one
    // selection event follows the loop however many rows were dropped.
    for (list_item* d : subtree) {
        const std::int32_t r = d->get_row_index();
        if (is_selected(r)) {
            remove_from_selection(r);
            deselected = true;
        }
        if (r == selected_) {
            selected_ = -1;
            deselected = true;
        }
    }
    if (deselected)
        throw_selection_event(13);
    // Sent last, so that a listener finds the layout and the selection already up to date. An
    // entry that was collapsed before returns early and sends nothing.
    event e;
    e.type = type_code;
    e.event_type = 19;
    e.id = id_;
    e.string_id = string_id_;
    e.event_name = root->get_name();
    e.caller_id = root->get_custom_id();
    e.caller_string_id = root->get_string_id();
    throw_event(std::move(e));
}

// The reverse of collapse, except that a selection dropped there does not come back. Without
// recursive, entries below keep their own collapsed flags, so their subtrees stay hidden when this
// one opens.
void list::expand(std::int32_t index, bool recursive)
{
    settle_rows();
    list_item* root = get_list_item_at_index(index);
    if (!root || !root->is_collapsed())
        return;
    root->set_collapsed(false);
    if (recursive)
        for (list_item* d : get_descendants(root))
            d->set_collapsed(false);
    compute_size();
    event e;
    e.type = type_code;
    e.event_type = 20;
    e.id = id_;
    e.string_id = string_id_;
    e.event_name = root->get_name();
    e.caller_id = root->get_custom_id();
    e.caller_string_id = root->get_string_id();
    throw_event(std::move(e));
}

}  // namespace kelo::wixel
