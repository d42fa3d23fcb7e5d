#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelo::wixel {

class item;

// The recorded starts (never falling) of spans that are each at most
// `longest` long: the positions [first, last) of those that may hold c,
// the ones starting in [c - longest, c].
std::pair<std::size_t, std::size_t> spans_around(const std::vector<std::int64_t>& starts, std::int64_t longest,
                                                 std::int64_t c);

// Where the shown children of a stack stand along its axis (y down a
// column, x along a row), recorded after a layout so that the children
// under a point are found by position: a lookup then costs what the
// children around the point cost, not what the container holds.
class child_spans {
public:
    // Records the visible children, their starts along the axis and the
    // longest of their sizes along it. Usable only when the starts never
    // fall in child order and no child answers outside its own size (a
    // container drawing outside itself).
    void build(const std::vector<item*>& children, bool along_x);
    // The next lookup builds the record again.
    void forget() { built_ = false; }
    // Built, for that many children.
    bool made_for(std::size_t child_count) const { return built_ && child_count == child_count_; }
    bool usable() const { return built_ && ordered_; }
    bool along_x() const { return along_x_; }

    // The recorded children whose span may hold the coordinate c along the
    // axis, as positions [first, last) of the record, in child order.
    std::pair<std::size_t, std::size_t> around(std::int64_t c) const { return spans_around(starts_, longest_, c); }
    // The index among the children of the k-th recorded child.
    std::size_t index(std::size_t k) const { return indices_[k]; }

private:
    std::vector<std::int64_t> starts_;
    std::vector<std::size_t> indices_;
    std::int64_t longest_ = 0;
    std::size_t child_count_ = 0;
    bool along_x_ = false;
    bool ordered_ = false;
    bool built_ = false;
};

}  // namespace kelo::wixel
