// Rows added or removed while the list's layout is locked: they wait in a
// batch and the list is rebuilt in one pass, so a pass that adds or removes n
// rows costs time linear in the rows instead of a walk of the list for each.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/list_row.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <utility>

namespace kelo::wixel {

namespace {

// Takes the rows waiting under `entry` out of `under`, each followed by the
// rows waiting under it, in the order they came.
template <class Waiting>
void take_waiting_under(Waiting& under, const list_item* entry, std::vector<list_row*>& out)
{
    const auto found = under.find(entry);
    if (found == under.end())
        return;
    const std::vector<list_row*> rows = std::move(found->second);
    under.erase(found);
    for (list_row* row : rows) {
        out.push_back(row);
        take_waiting_under(under, row->entry(), out);
    }
}

}  // namespace

void list::add_pending(const list_item* parent, list_row* row)
{
    pending_.under[parent].push_back(row);
    pending_.entries.insert(row->entry());
    ++pending_.count;
}

bool list::holds_while_batching(const list_item* entry) const
{
    if (!entry)
        return false;
    if (is_pending(entry))
        return true;
    const std::int32_t i = index_of(entry);
    return i >= 0 && !(static_cast<std::size_t>(i) < pending_.doomed.size() && pending_.doomed[static_cast<std::size_t>(i)]);
}

void list::remove_while_batching(const list_item* entry)
{
    if (is_pending(entry)) {
        drop_pending_under(entry);
        for (auto& [parent, rows] : pending_.under) {
            const auto found = std::find_if(rows.begin(), rows.end(), [entry](list_row* r) { return r->entry() == entry; });
            if (found == rows.end())
                continue;
            list_row* row = *found;
            rows.erase(found);
            pending_.entries.erase(entry);
            --pending_.count;
            delete row;
            return;
        }
        return;
    }
    if (!holds_while_batching(entry))
        return;
    const std::int32_t i = index_of(entry);
    KELO_ASSERT(entry->get_parent() != 0);
    if (pending_.doomed.empty())
        pending_.doomed.assign(children_.size(), false);
    const std::int32_t end = subtree_end(i);
    for (std::int32_t r = i; r < end; ++r) {
        if (pending_.doomed[static_cast<std::size_t>(r)])
            continue;
        pending_.doomed[static_cast<std::size_t>(r)] = true;
        ++pending_.doomed_count;
        drop_pending_under(entry_at(r));
    }
}

void list::drop_pending_under(const list_item* entry)
{
    std::vector<list_row*> rows;
    take_waiting_under(pending_.under, entry, rows);
    for (list_row* row : rows) {
        pending_.entries.erase(row->entry());
        --pending_.count;
        delete row;
    }
}

void list::settle_rows() const
{
    if (!pending_.empty())
        const_cast<list*>(this)->place_pending_rows();
}

void list::place_pending_rows()
{
    pending_rows waiting = std::move(pending_);
    pending_ = {};
    if (waiting.doomed_count != 0)
        erase_rows(waiting.doomed);
    std::vector<list_row*> placed;
    std::vector<std::int32_t> new_index;
    std::vector<item*> order = order_with_waiting(waiting, placed, new_index);
    renumber_selection(new_index);
    children_ = std::move(order);
    for (list_row* row : placed) {
        row->set_parent(this);
        add_item_id(row);
        // Removing rows recounted the levels from the rows already placed.
        max_level_ = std::max(max_level_, row->entry()->get_level());
    }
    update_indices();
}

std::vector<item*> list::order_with_waiting(pending_rows& waiting, std::vector<list_row*>& placed,
                                            std::vector<std::int32_t>& new_index) const
{
    std::vector<item*> order;
    order.reserve(children_.size() + waiting.count);
    placed.reserve(waiting.count);
    const auto place_under = [&](const list_item* parent) {
        const std::size_t first = placed.size();
        take_waiting_under(waiting.under, parent, placed);
        order.insert(order.end(), placed.begin() + static_cast<std::ptrdiff_t>(first), placed.end());
    };
    // A waiting row goes at the end of its parent's subtree: where the
    // first row at the parent's level or above follows, or at the end.
    new_index.assign(children_.size(), -1);
    std::vector<const list_item*> open;
    const auto close_down_to = [&](const list_item* next) {
        while (!open.empty() && (!next || open.back()->get_level() >= next->get_level())) {
            const list_item* closed = open.back();
            open.pop_back();
            place_under(closed);
        }
    };
    for (std::size_t r = 0; r < children_.size(); ++r) {
        const list_item* e = entry_of(children_[r]);
        close_down_to(e);
        new_index[r] = static_cast<std::int32_t>(order.size());
        order.push_back(children_[r]);
        if (e)
            open.push_back(e);
    }
    close_down_to(nullptr);
    place_under(nullptr);
    while (!waiting.under.empty())
        place_under(waiting.under.begin()->first);
    return order;
}

void list::drop_pending_rows()
{
    // Rows marked as removed are still children: the caller deletes them.
    pending_rows waiting = std::move(pending_);
    pending_ = {};
    for (auto& [parent, rows] : waiting.under)
        for (list_row* row : rows)
            delete row;
}

}  // namespace kelo::wixel
