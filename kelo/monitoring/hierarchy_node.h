#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {
class list_item;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// An entry of a monitoring view's tree of hosts, threads and profilers. The
// recorder reads the first four fields; the view keeps its rows, filters and
// plot state in the rest. Always held by std::shared_ptr.
struct hierarchy_node {
    // Kinds of entries, by their place in the tree.
    static constexpr std::int32_t kind_root = 0;  // the invisible root
    static constexpr std::int32_t kind_host = 1;
    static constexpr std::int32_t kind_thread = 2;
    static constexpr std::int32_t kind_profiler = 3;

    // What the next row pass does with the entry.
    static constexpr std::uint32_t row_none = 1;
    static constexpr std::uint32_t row_remove = 2;
    static constexpr std::uint32_t row_create = 3;
    static constexpr std::uint32_t row_rebuild = 4;
    static constexpr std::uint32_t row_shown = 5;

    using color_type = std::array<double, 4>;
    static constexpr color_type no_color{0.0, 0.0, 0.0, 1.0};

    std::uint32_t id = 0;
    // The display name: host name, thread id or profiler name.
    std::string name;
    // Empty for the root.
    std::weak_ptr<hierarchy_node> parent;
    std::int32_t kind = kind_root;

    // The parent's path, "\\" and the host, thread or profiler name; a host
    // entry's path is its host name even when its label says more.
    std::string path = {};
    // The profiler is enabled on its host.
    bool active = true;
    // The entry passes the current filter and gets a row.
    bool visible = true;
    std::uint32_t row_state = row_create;
    // A curve of this profiler is in the plot, drawn in `color`.
    bool plotted = false;
    color_type color = no_color;
    // System time (ms) of the last change of `active` made from the view, or
    // the newest header timestamp applied.
    std::uint64_t change_time = 0;
    // In order of creation.
    std::vector<std::shared_ptr<hierarchy_node>> children = {};
    // The row that shows the entry; owned by the list.
    wixel::list_item* row = nullptr;

    // The number of ancestors: 0 for an entry without a parent.
    std::int32_t get_depth() const;
};

}  // namespace kelo::monitoring
