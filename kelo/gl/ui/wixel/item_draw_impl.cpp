// The drawing cycle every item follows, its vertex groups and the skin rule.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

// Runs in a fixed order: buffers, then geometry, then on_draw, so on_draw can count on both. The
// frame number is stored last and stays as it was when there is no interface.
void item::draw(const point& origin, float alpha)
{
    if (!gl_initialised_.value) {
        // Set before the call, and the result is not read, so init_buffers gets one try per item.
        gl_initialised_.value = true;
        init_buffers();
    }
    if (geometry_dirty_) {
        internal_update(origin, alpha);
        // Without cached_ the flag stays set and the geometry is rebuilt on each draw; with it,
        // the rebuild waits until something marks the geometry dirty again.
        if (cached_)
            geometry_dirty_ = false;
    }
    on_draw(origin, alpha);
    if (const wixel_interface* ui = wixel_interface::current())
        last_drawn_frame_ = ui->get_frame_counter();
}

bool item::init_buffers()
{
    return true;
}

void item::on_draw(const point&, float)
{
}

void item::internal_update(const point&, float)
{
    // add_vertex_range only appends, so without this a rebuild would pile its ranges on top of the
    // previous ones.
    vertex_groups_.clear();
}

void item::add_vertex_range(std::int32_t group, const draw_range& range)
{
    if (group < 0)
        return;
    const auto index = static_cast<std::size_t>(group);
    // Groups in between are made empty: adding to group 3 of an item without groups leaves four,
    // with 0 to 2 empty.
    if (vertex_groups_.size() <= index)
        vertex_groups_.resize(index + 1);
    vertex_groups_[index].push_back(range);
}

std::vector<draw_range> item::get_vertex_group(std::int32_t group) const
{
    if (group < 0 || static_cast<std::size_t>(group) >= vertex_groups_.size())
        return {};
    return vertex_groups_[static_cast<std::size_t>(group)];
}

void item::set_appearance(const std::int32_t& skin_type)
{
    // Shapes a widget draws itself at any size.
    if (skin_type == 1 || skin_type == 15 || skin_type == 46) {
        show_label_ = true;
        skin_type_ = skin_type;
        return;
    }
    show_label_ = false;
    // With no interface, no tile, or a tile under 1 in either direction, the item keeps its size.
    // set_size runs before skin_type_ is stored, so an override still sees the old type.
    const wixel_interface* ui = wixel_interface::current();
    if (const auto tile = ui ? ui->get_skin_tile_size(skin_type, 1) : std::nullopt)
        if (tile->width >= 1 && tile->height >= 1)
            set_size(*tile);
    skin_type_ = skin_type;
}

}  // namespace kelo::wixel
