#include "kelo/monitoring/view/hierarchy_view.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/monitoring/view/hierarchy_commands.h"

#include <algorithm>
#include <mutex>

namespace kelo::monitoring {

namespace {

constexpr cell_color active_text{1.0, 1.0, 1.0, 1.0};
constexpr cell_color inactive_text{0.5, 0.5, 0.5, 1.0};

bool is_host(const hierarchy_node& node)
{
    return node.kind == hierarchy_node::kind_host;
}

// The host entries in the order of their names, as the host map has them.
node_list hosts_by_name(const hierarchy_node& root)
{
    node_list hosts;
    for (const auto& host : root.children) {
        if (host)
            hosts.push_back(host);
    }
    std::stable_sort(hosts.begin(), hosts.end(), [](const auto& a, const auto& b) { return a->path < b->path; });
    return hosts;
}

// What a row pass does with an entry, from its row state: the one rule for
// which rows the pass keeps.
enum class row_step {
    none,     // shown, no row wanted, or its row is gone already
    remove,   // the row goes, and the subtree wants no row
    wait,     // a new row waits for the filter or for its parent's row
    drop,     // a row to make again that cannot be made now goes, and the
              // subtree waits for rows
    replace,  // made again in place of its row
    add,      // a new row
};

row_step row_step_of(const hierarchy_node& node)
{
    if (node.row_state == hierarchy_node::row_remove)
        return node.row ? row_step::remove : row_step::none;
    const bool rebuild = node.row_state == hierarchy_node::row_rebuild;
    if (node.row_state != hierarchy_node::row_create && !rebuild)
        return row_step::none;
    // A row goes under its parent's row: without one it waits for it, and
    // so does an entry the filter hides.
    const auto parent = node.parent.lock();
    if (!node.visible || !(is_host(node) || (parent && parent->row)))
        return rebuild ? row_step::drop : row_step::wait;
    return node.row ? row_step::replace : row_step::add;
}

// New rows go just above a later sibling whose row the pass keeps.
bool keeps_row(const hierarchy_node& node)
{
    const row_step step = row_step_of(node);
    return node.row && step != row_step::remove && step != row_step::drop;
}

// The children are to be made again; each marks its own when it is.
void ask_again_for_children(hierarchy_node& node)
{
    for (const auto& child : node.children) {
        if (child)
            child->row_state = hierarchy_node::row_rebuild;
    }
}

}  // namespace

row_look make_row_look(const hierarchy_node& node)
{
    row_look look;
    look.name = node.name;
    look.custom_id = node.id;
    look.active = node.active;
    look.text_color = node.active ? active_text : inactive_text;
    look.column_skin = node.active ? row_look::active_column_skin : row_look::inactive_column_skin;
    if (node.kind == hierarchy_node::kind_profiler) {
        look.column_texts.assign(cell_column_count, cell_missing);
        look.column_texts.emplace_back();
    }
    // Deeper rows get no narrower than the minimum, so a name stays readable.
    look.width = std::max((row_look::widest_depth - node.get_depth()) * row_look::width_per_level, row_look::min_width);
    look.top_level = is_host(node);
    return look;
}

void hierarchy_view::update(std::uint32_t flags, view_data& data, hierarchy_rows* rows, wixel::container* panel,
                            const cell_scale& scale)
{
    if ((flags & hierarchy_flags::panel_height) && panel) {
        wixel::item* hierarchy = panel->get_item(base_id_ + 17, wixel::item_type::widget);
        wixel::item* plot = panel->get_item(base_id_ + 36, wixel::item_type::widget);
        if (hierarchy && plot)
            hierarchy->set_size(hierarchy->width(), plot->height());
    }
    if (!rows)
        return;
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    if (flags & hierarchy_flags::clear_rows)
        clear_rows(data, *rows);
    rebuild_rows(flags, data, *rows, true);
    if (flags & (hierarchy_flags::live_cells | hierarchy_flags::recorded_cells))
        update_cells(flags, data, *rows, scale);
    if (flags & hierarchy_flags::swatches)
        update_swatches(data, *rows);
}

void hierarchy_view::clear_rows(view_data& data, hierarchy_rows& rows) const
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    rows.clear();
    reset_row_states(data);
}

void hierarchy_view::rebuild_rows(std::uint32_t flags, view_data& data, hierarchy_rows& rows, bool relayout) const
{
    if (!(flags & hierarchy_flags::rebuild_rows))
        return;
    const bool expand = (flags & hierarchy_flags::expand_rows) != 0;
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    rows.lock_update();
    if (data.root)
        add_rows(hosts_by_name(*data.root), expand, rows);
    rows.unlock_update(relayout);
}

void hierarchy_view::add_rows(const node_list& siblings, bool expand, hierarchy_rows& rows) const
{
    // The nearest later sibling whose row stays: only moves forward, so a
    // walk of n siblings looks at each once.
    std::size_t next = 0;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (!siblings[i])
            continue;
        if (next <= i) {
            next = i + 1;
            while (next < siblings.size() && !(siblings[next] && keeps_row(*siblings[next])))
                ++next;
        }
        hierarchy_node& node = *siblings[i];
        apply_row_state(node, next < siblings.size() ? siblings[next].get() : nullptr, expand, rows);
        add_rows(node.children, expand, rows);
    }
}

void hierarchy_view::apply_row_state(hierarchy_node& node, const hierarchy_node* next, bool expand,
                                     hierarchy_rows& rows) const
{
    const bool rebuild = node.row_state == hierarchy_node::row_rebuild;
    switch (row_step_of(node)) {
    case row_step::none:
    case row_step::wait:
        return;
    case row_step::remove:
        rows.remove_row(node);
        recursive_clear_dirty(node, hierarchy_node::row_none);
        return;
    case row_step::drop:
        if (node.row)
            rows.remove_row(node);
        recursive_clear_dirty(node, hierarchy_node::row_create);
        return;
    case row_step::replace:
        // In place of the old row, so the user's place, folds and selection
        // hold; its subtree is made again after it.
        rows.replace_row(node, make_row_look(node));
        break;
    case row_step::add:
        rows.add_row(node, make_row_look(node), expand, next);
        break;
    }
    node.row_state = hierarchy_node::row_shown;
    if (rebuild)
        ask_again_for_children(node);
}

void hierarchy_view::update_cells(std::uint32_t flags, view_data& data, hierarchy_rows& rows,
                                  const cell_scale& scale) const
{
    rows.lock_update();
    if (flags & hierarchy_flags::live_cells)
        update_live_cells(data, recorder_.get(), rows, scale);
    // Recorded values win when both are asked for.
    if (flags & hierarchy_flags::recorded_cells)
        update_recorded_cells(data, rows, scale);
    rows.unlock_update(false);
}

void hierarchy_view::update_swatches(const view_data& data, hierarchy_rows& rows) const
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    data.for_each_node([&rows](hierarchy_node& node) {
        if (node.kind == hierarchy_node::kind_host || node.kind == hierarchy_node::kind_thread)
            return;
        if (node.row_state < hierarchy_node::row_create || !node.active || !rows.has_cells(node))
            return;
        rows.set_swatch(node, node.color);
    });
}

}  // namespace kelo::monitoring
