// Finding the row under a point by where the rows stand.
#include "kelo/gl/ui/wixel/list.h"

namespace kelo::wixel {

item* list::child_at(const point& p, const point& offset, const hit_query& query)
{
    // While the layout is locked, rows may be shown, added or swapped where
    // no layout has placed them yet.
    if (update_locked_)
        return container::child_at(p, offset, query);
    // A layout forgets the record; rows emptied without one change the count.
    if (!row_spans_.made_for(children_.size()))
        row_spans_.build(children_, items_layout_ == 1);
    if (!row_spans_.usable())
        return container::child_at(p, offset, query);
    const std::int64_t c = row_spans_.along_x() ? std::int64_t{p.x} + offset.x : std::int64_t{p.y} + offset.y;
    const auto [first, last] = row_spans_.around(c);
    // From the last row to the first, as the walk goes: the front-most row wins.
    for (std::size_t k = last; k-- > first;)
        if (item* hit = child_answer(children_[row_spans_.index(k)], p, offset, query))
            return hit;
    return nullptr;
}

}  // namespace kelo::wixel
