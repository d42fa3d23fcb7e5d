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

// Takes `rows` and what waits at them out of `waiting`, in their order: each
// row comes after the rows waiting just above it and before the rows
// waiting under it. A stack, not recursion: a pass may chain thousands of
// rows, each waiting above the next.
template <class Waiting>
void take_waiting(Waiting& waiting, std::vector<list_row*> rows, std::vector<list_row*>& out)
{
    // A row whose waiting rows are still to be taken, or one to put out.
    struct step {
        list_row* row;
        bool open;
    };
    std::vector<step> todo;
    const auto push_open = [&todo](const std::vector<list_row*>& from) {
        for (auto it = from.rbegin(); it != from.rend(); ++it)
            todo.push_back({*it, true});
    };
    const auto take = [](auto& by_entry, const list_item* entry) {
        std::vector<list_row*> found;
        if (const auto it = by_entry.find(entry); it != by_entry.end()) {
            found = std::move(it->second);
            by_entry.erase(it);
        }
        return found;
    };
    push_open(rows);
    while (!todo.empty()) {
        const step s = todo.back();
        todo.pop_back();
        if (!s.open) {
            out.push_back(s.row);
            continue;
        }
        push_open(take(waiting.under, s.row->entry()));
        todo.push_back({s.row, false});
        push_open(take(waiting.before, s.row->entry()));
    }
}

// Takes the rows waiting at `entry` in `by_entry` (under it or just above
// it), each with what waits at it.
template <class Waiting, class By_entry>
void take_waiting_at(Waiting& waiting, By_entry& by_entry, const list_item* entry, std::vector<list_row*>& out)
{
    const auto found = by_entry.find(entry);
    if (found == by_entry.end())
        return;
    std::vector<list_row*> rows = std::move(found->second);
    by_entry.erase(found);
    take_waiting(waiting, std::move(rows), out);
}

// Deletes rows taken from the waiting ones, with their bookkeeping.
template <class Waiting>
void delete_taken(Waiting& waiting, const std::vector<list_row*>& rows)
{
    for (list_row* row : rows) {
        waiting.entries.erase(row->entry());
        --waiting.count;
        delete row;
    }
}

}  // namespace

void list::add_pending(const list_item* parent, list_row* row)
{
    pending_.under[parent].push_back(row);
    pending_.entries.insert(row->entry());
    ++pending_.count;
}

void list::add_pending_before(const list_item* next, list_row* row)
{
    pending_.before[next].push_back(row);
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
    // Rows waiting just above the entry stay where it was: they are placed
    // first, which is rare.
    if (pending_.before.count(entry) != 0)
        settle_rows();
    if (is_pending(entry)) {
        drop_pending_under(entry);
        for (auto* by_entry : {&pending_.under, &pending_.before}) {
            for (auto& [at, rows] : *by_entry) {
                const auto found =
                    std::find_if(rows.begin(), rows.end(), [entry](list_row* r) { return r->entry() == entry; });
                if (found == rows.end())
                    continue;
                list_row* row = *found;
                rows.erase(found);
                pending_.entries.erase(entry);
                --pending_.count;
                delete row;
                return;
            }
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
        drop_pending_before(entry_at(r));
    }
}

void list::drop_pending_under(const list_item* entry)
{
    std::vector<list_row*> rows;
    take_waiting_at(pending_, pending_.under, entry, rows);
    delete_taken(pending_, rows);
}

void list::drop_pending_before(const list_item* entry)
{
    std::vector<list_row*> rows;
    take_waiting_at(pending_, pending_.before, entry, rows);
    delete_taken(pending_, rows);
}

void list::move_pending(const list_item* old_entry, const list_item* entry)
{
    for (auto* by_entry : {&pending_.under, &pending_.before}) {
        const auto found = by_entry->find(old_entry);
        if (found == by_entry->end())
            continue;
        std::vector<list_row*> rows = std::move(found->second);
        by_entry->erase(found);
        (*by_entry)[entry] = std::move(rows);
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
        adopt_child(row);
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
    const auto place_at = [&](auto& by_entry, const list_item* entry) {
        const std::size_t first = placed.size();
        take_waiting_at(waiting, by_entry, entry, placed);
        order.insert(order.end(), placed.begin() + static_cast<std::ptrdiff_t>(first), placed.end());
    };
    const auto place_under = [&](const list_item* parent) { place_at(waiting.under, parent); };
    // A waiting row goes at the end of its parent's subtree: where the
    // first row at the parent's level or above follows, or at the end;
    // or just above the row it waits at.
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
        place_at(waiting.before, e);
        new_index[r] = static_cast<std::int32_t>(order.size());
        order.push_back(children_[r]);
        if (e)
            open.push_back(e);
    }
    close_down_to(nullptr);
    place_under(nullptr);
    // Rows waiting at entries the list does not hold go at the end.
    while (!waiting.under.empty())
        place_under(waiting.under.begin()->first);
    while (!waiting.before.empty())
        place_at(waiting.before, waiting.before.begin()->first);
    return order;
}

void list::drop_pending_rows()
{
    // Rows marked as removed are still children: the caller deletes them.
    pending_rows waiting = std::move(pending_);
    pending_ = {};
    for (auto* by_entry : {&waiting.under, &waiting.before})
        for (auto& [at, rows] : *by_entry)
            for (list_row* row : rows)
                delete row;
}

}  // namespace kelo::wixel
