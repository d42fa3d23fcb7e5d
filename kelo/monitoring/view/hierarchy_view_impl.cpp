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
    node_list all;
    for (const auto& [host, nodes] : data.hosts) {
        for (const auto& [id, node] : nodes)
            all.push_back(node);
    }
    for (const auto& node : all) {
        switch (node->row_state) {
        case hierarchy_node::row_remove:
            if (node->row) {
                rows.remove_row(*node);
                node->row = nullptr;
                node->row_state = hierarchy_node::row_none;
                for (const auto& child : node->children) {
                    if (child)
                        recursive_clear_dirty(*child, hierarchy_node::row_none);
                }
            }
            break;
        case hierarchy_node::row_create:
        case hierarchy_node::row_rebuild:
            add_rows(*node, expand, rows);
            break;
        default:
            break;
        }
    }
    rows.unlock_update(relayout);
}

void hierarchy_view::add_rows(hierarchy_node& node, bool expand, hierarchy_rows& rows) const
{
    const auto parent = node.parent.lock();
    // Parents get their rows first; a host's parent is the invisible root.
    if (!is_host(node) && parent && parent->kind != hierarchy_node::kind_root)
        add_rows(*parent, expand, rows);
    if (node.row_state != hierarchy_node::row_create && node.row_state != hierarchy_node::row_rebuild)
        return;
    node_list subtree;
    if (node.row_state == hierarchy_node::row_rebuild) {
        if (node.row)
            rows.remove_row(node);
        recursive_clear_dirty(node, hierarchy_node::row_create);
        collect_all(node, subtree);
    }
    if (!node.visible)
        return;
    // A row goes under its parent's row: without one it waits for it.
    if (!is_host(node) && !(parent && parent->row))
        return;
    rows.add_row(node, make_row_look(node), expand);
    node.row_state = hierarchy_node::row_shown;
    for (const auto& descendant : subtree)
        add_rows(*descendant, expand, rows);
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
