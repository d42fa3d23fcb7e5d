/*
 * Records where visible children start along one axis and finds those near a coordinate by binary
 * search. build() fills the record in child order and gives up when that order can't support a
 * search; spans_around() then narrows the sorted starts to a range of candidates. The caller still
 * has to test each candidate, since the range rests on the longest span, not on each child's own
 * size.
 */
#include "kelo/gl/ui/wixel/child_spans.h"

#include "kelo/gl/ui/wixel/container.h"

#include <algorithm>

namespace kelo::wixel {

// With starts 0, 20, 40, 60, longest 20 and c = 45, the searches look for 25 and 45 and give [2,
// 3), the span starting at 40. Both ends are inclusive, so c = 40 gives [1, 3). An empty list
// gives [0, 0).
std::pair<std::size_t, std::size_t> spans_around(const std::vector<std::int64_t>& starts, std::int64_t longest,
                                                 std::int64_t c)
{
    const auto first = std::lower_bound(starts.begin(), starts.end(), c - longest);
    const auto last = std::upper_bound(first, starts.end(), c);
    return {static_cast<std::size_t>(first - starts.begin()), static_cast<std::size_t>(last - starts.begin())};
}

void child_spans::build(const std::vector<item*>& children, bool along_x)
{
    starts_.clear();
    indices_.clear();
    longest_ = 0;
    // Hidden children count too, because made_for() compares this with the container's full child
    // count.
    child_count_ = children.size();
    along_x_ = along_x;
    ordered_ = true;
    built_ = true;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const item* child = children[i];
        if (!child->visible())
            continue;
        const container* inner = container::as_container(child);
        const std::int64_t start = along_x ? child->position().x : child->position().y;
        // Giving up leaves a partial record with built_ set and ordered_ cleared: usable() says
        // no, while made_for() still says yes, so the same failing build need not be tried again
        // until forget(). Equal starts are accepted.
        if ((inner && inner->draws_outside()) || (!starts_.empty() && start < starts_.back())) {
            ordered_ = false;
            return;
        }
        const extent s = child->size();
        longest_ = std::max<std::int64_t>(longest_, along_x ? s.width : s.height);
        starts_.push_back(start);
        indices_.push_back(i);
    }
}

}  // namespace kelo::wixel
