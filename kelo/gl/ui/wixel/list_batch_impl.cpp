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
    const auto found = pending_.under.find(entry);
    if (found == pending_.under.end())
        return;
    const std::vector<list_row*> rows = std::move(found->second);
    pending_.under.erase(found);
    for (list_row* row : rows) {
        drop_pending_under(row->entry());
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
    std::vector<item*> order;
    order.reserve(children_.size() + waiting.count);
    std::vector<list_row*> placed;
    placed.reserve(waiting.count);
    // The rows waiting under an entry, each followed by those waiting under it.
    const auto place_under = [&](const auto& self, const list_item* parent) -> void {
        const auto found = waiting.under.find(parent);
        if (found == waiting.under.end())
            return;
        const std::vector<list_row*> rows = std::move(found->second);
        waiting.under.erase(found);
        for (list_row* row : rows) {
            order.push_back(row);
            placed.push_back(row);
            self(self, row->entry());
        }
    };
    // A waiting row goes at the end of its parent's subtree: where the
    // first row at the parent's level or above follows, or at the end.
    std::vector<std::int32_t> new_index(children_.size(), -1);
    std::vector<const list_item*> open;
    for (std::size_t r = 0; r < children_.size(); ++r) {
        const list_item* e = entry_of(children_[r]);
        while (!open.empty() && (!e || open.back()->get_level() >= e->get_level())) {
            const list_item* closed = open.back();
            open.pop_back();
            place_under(place_under, closed);
        }
        new_index[r] = static_cast<std::int32_t>(order.size());
        order.push_back(children_[r]);
        if (e)
            open.push_back(e);
    }
    while (!open.empty()) {
        const list_item* closed = open.back();
        open.pop_back();
        place_under(place_under, closed);
    }
    place_under(place_under, nullptr);
    while (!waiting.under.empty())
        place_under(place_under, waiting.under.begin()->first);

    const auto follow = [&new_index](std::int32_t r) {
        return r >= 0 && r < static_cast<std::int32_t>(new_index.size()) ? new_index[static_cast<std::size_t>(r)] : r;
    };
    for (std::int32_t& s : selection_)
        s = follow(s);
    selected_ = follow(selected_);
    anchor_ = follow(anchor_);
    children_ = std::move(order);
    for (list_row* row : placed) {
        row->set_parent(this);
        add_item_id(row);
        // Removing rows recounted the levels from the rows already placed.
        max_level_ = std::max(max_level_, row->entry()->get_level());
    }
    update_indices();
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
