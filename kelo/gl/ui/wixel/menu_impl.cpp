/*
 * Runs a bar of toggles in which entry k opens drop-down k. A press opens a drop-down and
 * registers it as the interface's popup and this bar as the open menu bar; from then on moving
 * over the bar switches drop-downs, and the next press closes them. The drop-downs are not
 * children of the container, so look-ups, ancestor tests and the alternate mode are passed on to
 * them here.
 */
#include "kelo/gl/ui/wixel/menu.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/sub_menu_toggle.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

menu::menu(const std::string& name, std::int32_t id) : container(name, id, true, false, true, point{0, 0})
{
    set_items_layout(1);
    set_items_alignment(1);
    set_edge_margin(1);
    set_inner_spacing(1);
    set_draw_background(true);
    set_scroll_modes(scroll_never, scroll_never);
    set_size(width(), 14);
}

menu::~menu()
{
    clear_menu();
    if (wixel_interface* ui = wixel_interface::current()) {
        // The interface must not keep a pointer to a bar that is gone. If another bar is
        // registered, it stays.
        if (ui->get_open_menu_bar() == this)
            ui->set_open_menu_bar(nullptr);
    }
}

void menu::clear_menu()
{
    // The container deletes the entries, which are its children, so entries_ is emptied right
    // after and keeps no dead pointers. The drop-downs have to be deleted one by one.
    container::clear(true);
    entries_.clear();
    for (contextual_menu* d : drop_downs_)
        delete d;
    drop_downs_.clear();
}

void menu::insert_item(contextual_menu* drop_down)
{
    if (!drop_down)
        return;
    drop_down->set_placement(0);
    drop_down->hide();
    // The entry's id is the index of its drop-down, so the third one inserted gets id 2.
    auto* entry = new sub_menu_toggle(drop_down->get_name(), static_cast<std::int32_t>(drop_downs_.size()));
    entry->set_alternate_mode_flag(alternate_mode_);
    entry->set_placement(1);
    entry->set_size(entry->size());
    container::insert_item(static_cast<item*>(entry));
    // Both vectors grow together: open and mouse_on use one index for both, so neither may gain or
    // lose an element alone.
    drop_downs_.push_back(drop_down);
    entries_.push_back(entry);
}

// Menu mode that belongs to another bar does not count, so moving over this bar then opens
// nothing.
bool menu::menu_mode_here() const
{
    wixel_interface* ui = wixel_interface::current();
    return ui && ui->is_menu_open() && ui->get_open_menu_bar() == this;
}

// Resets the toggles and hides the drop-downs but leaves the interface's popup and open bar as
// they are; a caller that ends menu mode has to clear those too, as mouse_event does.
void menu::close_all()
{
    for (sub_menu_toggle* e : entries_)
        e->set_value(false);
    for (contextual_menu* d : drop_downs_)
        d->hide();
}

// The index is not checked, so callers must pass one taken from entries_.
void menu::open(std::size_t k, bool with_alternate_mode)
{
    wixel_interface* ui = wixel_interface::current();
    sub_menu_toggle* entry = entries_[k];
    contextual_menu* d = drop_downs_[k];
    entry->set_value(true);
    const point at = global_position();
    // Places the drop-down just below the bar's edge: with the bar at (100, 50), the entry at (40,
    // 1) with height 12 and an edge margin of 1, it lands at (139, 64).
    d->set_position(at.x + entry->position().x - edge_margin_,
                    at.y + entry->position().y + entry->height() + edge_margin_);
    d->set_placement(0);
    d->show();
    d->throw_opened();
    // A press hands the bar's alternate mode to the drop-down; switching by moving over the
    // entries does not.
    if (with_alternate_mode)
        d->set_alternate_mode(alternate_mode_, true);
    if (ui) {
        ui->set_popup(d);
        ui->set_open_menu_bar(this);
    }
}

bool menu::mouse_event(mouse_state& m)
{
    wixel_interface* ui = wixel_interface::current();
    if (m.state == mouse_state::pressed || m.state == mouse_state::double_click) {
        // Tested before the entry is looked up, so in menu mode a press on a different entry
        // closes everything and does not switch to it.
        if (menu_mode_here()) {
            close_all();
            // Closed as Escape closes it: the focus goes back.
            ui->set_popup(nullptr);
            ui->close_menus();
            return true;
        }
        item* under = get_item_at(m.local_position, recursive_hit);
        const auto found = std::find(entries_.begin(), entries_.end(), under);
        // A press beside the entries or on a disabled one is still taken, but opens nothing.
        if (found == entries_.end() || !(*found)->enabled())
            return true;
        (*found)->set_highlighted(true);
        if ((*found)->value()) {
            if (ui) {
                ui->set_open_menu_bar(this);
            }
            return true;
        }
        open(static_cast<std::size_t>(found - entries_.begin()), true);
        return true;
    }
    if (m.state == mouse_state::released) {
        item* under = get_item_at(m.local_position, recursive_hit);
        // A release over an entry is reported as not handled, and one elsewhere on the bar as
        // handled.
        return std::find(entries_.begin(), entries_.end(), under) == entries_.end();
    }
    return m.state == mouse_state::dragged;
}

void menu::mouse_on(const point& local)
{
    item* under = get_item_at(local, recursive_hit);
    // Between entries nothing changes, so an open drop-down and the highlight survive while the
    // pointer crosses a gap.
    if (!under || under == this)
        return;
    const bool mode = menu_mode_here();
    // Outside menu mode only the highlight moves. In menu mode the entry under the pointer opens
    // if its toggle is off, and any other toggle that is on goes off with its drop-down. A
    // disabled entry takes the second branch even when the pointer is on it.
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        sub_menu_toggle* e = entries_[k];
        if (e == under && e->enabled()) {
            e->set_highlighted(true);
            if (mode && !e->value())
                open(k, false);
        } else {
            e->set_highlighted(false);
            if (mode && e->value()) {
                e->set_value(false);
                drop_downs_[k]->hide();
            }
        }
    }
}

// Only the highlight goes. An open drop-down stays, so the pointer can leave the bar to reach it.
void menu::mouse_out()
{
    for (sub_menu_toggle* e : entries_)
        e->set_highlighted(false);
}

// Closes the drop-downs when showing as well as when hiding, since they are not children that
// would follow the bar.
void menu::set_visible(bool value)
{
    close_all();
    container::set_visible(value);
}

void menu::set_alternate_mode(bool value, bool second)
{
    container::set_alternate_mode(value, second);
    for (contextual_menu* d : drop_downs_)
        d->set_alternate_mode(value, second);
    for (sub_menu_toggle* e : entries_)
        e->set_alternate_mode_flag(value);
}

// The drop-downs themselves are added after the container's items, without what they hold.
std::vector<item*> menu::get_items()
{
    std::vector<item*> all = container::get_items();
    all.insert(all.end(), drop_downs_.begin(), drop_downs_.end());
    return all;
}

std::vector<item*> menu::get_items(std::int32_t id, std::int32_t type)
{
    std::vector<item*> found = container::get_items(id, type);
    for (contextual_menu* d : drop_downs_) {
        const std::vector<item*> more = d->get_items(id, type);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

// The bar's own items are searched first, so an entry wins over an item in a drop-down that
// matches as well. Among the drop-downs the first inserted wins.
item* menu::get_item(std::int32_t id, std::int32_t type)
{
    if (item* it = container::get_item(id, type))
        return it;
    for (contextual_menu* d : drop_downs_)
        if (item* it = d->get_item(id, type))
            return it;
    return nullptr;
}

item* menu::get_item(std::int32_t id, const std::string& string_id, std::int32_t type)
{
    if (item* it = container::get_item(id, string_id, type))
        return it;
    for (contextual_menu* d : drop_downs_)
        if (item* it = d->get_item(id, string_id, type))
            return it;
    return nullptr;
}

// Items inside a drop-down count as the bar's own, although the container does not know them.
bool menu::is_ancestor_of(const item* it) const
{
    if (container::is_ancestor_of(it))
        return true;
    for (const contextual_menu* d : drop_downs_)
        if (d == it || d->is_ancestor_of(it))
            return true;
    return false;
}

void menu::container_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("menu::container_draw()", 0);
    if (width() < 1 || height() < 1 || is_minimized())
        return;
    wixel_interface* ui = wixel_interface::current();
    // The weaker of the two applies, and they are not multiplied: alpha 0.8 with a fade of 0.5
    // draws at 0.5.
    const float a = std::min(alpha, fade_);
    if (ui) {
        // Inside a parent the background stays one pixel clear at each side: a bar 200 wide at x 0
        // fills 1 to 199.
        const std::int32_t inset = parent_ ? 1 : 0;
        ui->set_colors_gl(3, a * ui->get_visual_transparency(), 0.55f, false);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex2f(static_cast<float>(origin.x + inset), static_cast<float>(origin.y));
        glVertex2f(static_cast<float>(origin.x + inset), static_cast<float>(origin.y + height()));
        glVertex2f(static_cast<float>(origin.x + width() - inset), static_cast<float>(origin.y));
        glVertex2f(static_cast<float>(origin.x + width() - inset), static_cast<float>(origin.y + height()));
        glEnd();
    }
    container_post_draw(origin, a);
    // The title is no child, so it is drawn by hand after the entries, at the right end and
    // centred in height: 60 wide in a bar of 300, it starts at 240.
    if (!label_.empty()) {
        title_.set_label(label_);
        title_.set_alternate_mode_flag(alternate_mode_);
        title_.draw({origin.x + width() - title_.width(), origin.y + (height() - title_.height()) / 2}, a);
    }
}

}  // namespace kelo::wixel
