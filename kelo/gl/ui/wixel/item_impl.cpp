/*
 * Carries an item from construction to its removal from the tree, and keeps its plain state in
 * between. Construction takes the font and a first width from the interface; destruction expires
 * the lifetime, has the interface forget the item and takes it out of its container, in that
 * order. Position, visibility and top container are found by walking up parent_, and a changed id
 * or string id is re-registered with the ancestors.
 */
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"

#include <algorithm>

namespace kelo::wixel {

item::item(const std::string& name, std::int32_t id) : id_(id), label_(name), displayed_label_(name)
{
    KELO_ASSERT(id_ != -1);
    wixel_interface* ui = wixel_interface::instance();
    // Without an interface the item is still usable: it keeps the default font, the default size
    // and an empty label size.
    if (!ui)
        return;
    font_ = ui->get_default_font();
    if (ui->metrics().has_font(font_)) {
        label_size_ = measure_label(label_);
        // Only ever widens: a label 130 wide gives 138, while one 50 wide leaves the default 120.
        size_.width = std::max(size_.width, label_size_.width + 8);
    }
}

item::item(const std::string& name, std::int32_t id, container_kind) : item(name, id)
{
    // The only place the flag is set. get_top_container casts to container on the strength of it.
    is_container_ = true;
}

void* item::operator new(std::size_t size)
{
    return ::operator new(size);
}

void item::operator delete(void* storage) noexcept
{
    ::operator delete(storage);
}

void item::operator delete(item* it, std::destroying_delete_t)
{
    // Expired before any destructor runs: nothing the interface holds calls
    // into an item half destroyed.
    it->lifetime_.token.reset();
    // The start of the whole object, which may differ from the item pointer when a class has
    // several bases. It must be found before the destructor runs, as the cast needs a living
    // object.
    void* const storage = dynamic_cast<void*>(it);
    // A destroying delete has to run the destructor itself; the call is virtual, so it starts at
    // the most derived class.
    it->~item();
    ::operator delete(storage);
}

item::~item()
{
    // An item that was not deleted (a member, a local) ends its life here.
    lifetime_.token.reset();
    if (wixel_interface* ui = wixel_interface::current())
        ui->forget_item(this);
    // The cast gives null for no parent and for a parent that is not a container; neither has a
    // list to leave.
    if (auto* owner = dynamic_cast<container*>(parent_))
        owner->remove_item(this, false);
    parent_ = nullptr;
}

bool is_shared_through_pair(const std::shared_ptr<const item>& it)
{
    // get_deleter finds only this exact deleter type, so a pointer from std::make_shared, or one
    // with another deleter, gives false.
    return !it || std::get_deleter<shared_item_deleter>(it) != nullptr;
}

std::int32_t item::base_type() const
{
    return is_container_ ? base_type::container : base_type::item;
}

void item::set_text_alignment(const std::int32_t& horizontal, const std::int32_t& vertical)
{
    text_alignment_ = {horizontal, vertical};
}

void item::set_enabled(bool value)
{
    enabled_ = value;
}

void item::set_visible(bool value)
{
    // An unchanged value keeps the time of the last real change and spares the parent a layout.
    if (value == visible_)
        return;
    if (wixel_interface* ui = wixel_interface::current())
        visibility_changed_time_ = ui->platform().now_ms();
    // Stored before the parent computes its size, so that the layout sees the new visibility.
    visible_ = value;
    if (parent_)
        parent_->compute_size();
}

void item::render_screenshot(std::string)
{
    // Only containers have something to render.
}

void item::set_tooltip(const std::string& text)
{
    tooltip_ = text;
}

std::string item::tooltip() const
{
    return tooltip_;
}

void item::set_tooltip_icon(const gl::texture& icon)
{
    tooltip_icon_ = icon.clone();
}

std::shared_ptr<gl::texture> item::tooltip_icon() const
{
    return tooltip_icon_;
}

void item::set_contextual_menu(std::shared_ptr<container> menu)
{
    // Setting the same menu again returns before the checks. A null menu passes them and clears
    // the present one.
    if (menu == contextual_menu_)
        return;
    KELO_ASSERT(is_shared_through_pair(menu),
                "item::set_contextual_menu : a shared menu is made with make_shared_item");
    KELO_ASSERT(menu.get() == 0 || menu->get_parent() == 0,
                "item::set_contextual_menu : contextual menu already have a parent");
    contextual_menu_ = std::move(menu);
}

void item::remove_contextual_menu()
{
    contextual_menu_.reset();
}

void item::set_accept_focus(bool value)
{
    accept_focus_ = value;
}

bool item::is_inside(const point& local) const
{
    // The far edges are outside: at width 120, x from 0 to 119 is inside and 120 is not.
    return local.x >= 0 && local.x < width() && local.y >= 0 && local.y < height();
}

void item::set_parent(item* parent)
{
    // Leaves the old container before the new parent is stored, so the item is not left in two
    // places. This does not add the item to the new parent's children.
    if (auto* owner = dynamic_cast<container*>(parent_))
        owner->remove_item(this, false);
    parent_ = parent;
}

void item::set_skin_type(std::int32_t skin_type)
{
    skin_type_ = skin_type;
}

void item::process_event(const event&)
{
    // Widgets apply replayed events.
}

void item::set_id(std::int32_t id)
{
    if (id == id_)
        return;
    // Ancestors know the item by its old id, so that is kept for them to find the entry by, while
    // id_ already holds the new one.
    const std::int32_t old_id = id_;
    id_ = id;
    container::reregister_in_ancestors(*this, old_id, string_id_);
}

void item::set_string_id(const std::string& string_id)
{
    if (string_id == string_id_)
        return;
    const std::string old_string_id = string_id_;
    string_id_ = string_id;
    container::reregister_in_ancestors(*this, id_, old_string_id);
}

void item::set_position(std::int32_t x, std::int32_t y)
{
    position_ = {x, y};
    // An explicit position takes the item out of the parent's layout; place() moves it without
    // this.
    placement_ = 0;
}

point item::global_position() const
{
    point sum;
    // An item at (10, 5) in a parent at (100, 50), with no display offsets, gives (110, 55).
    for (const item* it = this; it; it = it->parent_)
        sum = sum + it->position_ + it->display_offset_;
    return sum;
}

container* item::get_top_container() const
{
    const item* top = this;
    while (top->parent_)
        top = top->parent_;
    if (top->base_type() != base_type::container)
        return nullptr;
    return const_cast<container*>(static_cast<const container*>(top));
}

bool item::visibility() const
{
    for (const item* it = this; it; it = it->parent_)
        if (!it->visible_)
            return false;
    const wixel_interface* ui = wixel_interface::current();
    // Without an interface the visible flags alone decide.
    return !ui || ui->widgets_visible();
}

void item::set_colors(const rgba& first, const rgba& second)
{
    colors_ = {first, second};
    // Colours chosen by hand end the automatic ones until set_automatic_color turns them on again.
    automatic_color_ = false;
}

void item::set_text_color(const rgba& color)
{
    text_color_ = color;
    automatic_text_color_ = false;
}

extent item::measure_label(const std::string& text) const
{
    wixel_interface* ui = wixel_interface::current();
    // Gives an empty extent when the font cannot be measured, so callers need no check of their
    // own.
    if (!ui || !ui->metrics().has_font(font_))
        return {};
    return {ui->metrics().text_width(text, font_), ui->metrics().line_height(font_)};
}

}  // namespace kelo::wixel
