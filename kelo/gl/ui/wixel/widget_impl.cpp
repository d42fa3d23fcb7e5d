/*
 * Implements the general window container and the pop-up that belongs to another item. Most
 * container operations are passed straight on; what is added is the title bar's width, the
 * insertion of copies, a wrapping block in layout files, and links to items that are not owned.
 * Each such link pairs a plain pointer with a weak lifetime token, and the token is tested before
 * the pointer is handed out.
 */
#include "kelo/gl/ui/wixel/widget.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/layout_file.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace kelo::wixel {

// A text of 100 by 16 gives 140, or 161 with an icon. The clamp to zero comes before the icon's
// share, so a width of -50 with that icon still gives 21.
std::int32_t title_bar_width(std::int32_t text_width, std::int32_t text_height, bool has_icon)
{
    std::int32_t width = std::max(text_width + 40, 0);
    if (has_icon)
        width += text_height + 5;
    return width;
}

widget::widget(std::string name, std::int32_t id, bool visible, bool title_bar, bool fixed, point position)
    : container(name, id, visible, title_bar, fixed, position)
{
    // Must come first, as the minimum width below is read from the bar width it sets.
    compute_title_bar_width();
    const std::int32_t w = bar_visible_ ? bar_size_.width : 0;
    const std::int32_t h = (bar_visible_ ? bar_size_.height : 0) + hotspot_size_.height;
    set_min_size(w, h);
}

widget::~widget() = default;

void widget::compute_title_bar_width()
{
    if (!bar_visible_)
        return;
    // An icon whose texture is not valid takes no room in the bar.
    const bool icon = title_icon_ && title_icon_->is_valid();
    bar_size_.width = title_bar_width(label_size_.width, label_size_.height, icon);
}

void widget::render_screenshot(std::string path)
{
    container::render_screenshot(std::move(path));
}

void widget::clear(bool relayout)
{
    container::clear(relayout);
}

void widget::insert_item(item* child)
{
    if (!child)
        return;
    container::insert_item(child);
}

void widget::insert_items(std::vector<item*> children)
{
    container::insert_items(std::move(children));
}

void widget::remove_item(item* child, bool destroy)
{
    container::remove_item(child, destroy);
}

void widget::set_menu(std::shared_ptr<container> menu)
{
    container::set_menu(std::move(menu));
}

// Takes a fresh heap copy and hands its ownership to the container. The three copying overloads
// end here.
void widget::insert_copy(item* copy)
{
    // A copy is nobody's child yet, whatever the original's parent is.
    assign_parent(*copy, nullptr);
    // The argument is an item pointer, so this picks the pointer overload and does not copy again.
    insert_item(copy);
}

void widget::insert_item(const label& original)
{
    insert_copy(new label(original));
}

void widget::insert_item(const line& original)
{
    insert_copy(new line(original));
}

void widget::insert_item(const toggle& original)
{
    insert_copy(new toggle(original));
}

void widget::save(std::ostream& stream)
{
    stream << "<widget>\n";
    stream << "<container_widget> ";
    container::save(stream);
    stream << " </container_widget> ";
    stream << "</widget>\n";
}

void widget::load(std::istream& stream)
{
    using namespace layout_file;
    // A bare container block is read as the widget's own.
    if (peek_word(stream) == "<container>") {
        container::load(stream);
        return;
    }
    if (!open_block(stream, "<widget>"))
        return;
    read_block(stream, "<widget>", [&](const std::string& token) {
        if (token == "<container_widget>") {
            container::load(stream);
            expect(stream, "</container_widget>");
        }
    });
}

// Null detaches: the empty token counts as expired, so get_attached_item() then returns null.
void widget::attach_to(item* target)
{
    attached_ = target;
    attached_alive_ = target ? target->lifetime() : std::weak_ptr<const void>();
}

item* widget::get_attached_item() const
{
    return attached_alive_.expired() ? nullptr : attached_;
}

// Starts visible and fixed at the origin, without a title bar; whoever opens it sets the position.
pop_up::pop_up(item* owner) : widget("", invalid_id, true, false, true, {0, 0})
{
    set_owner(owner);
}

void pop_up::set_owner(item* owner)
{
    owner_ = owner;
    owner_alive_ = owner ? owner->lifetime() : std::weak_ptr<const void>();
}

pop_up::~pop_up() = default;

// The owner comes last, as it may close its editor in answer, and nothing here touches the pop-up
// after that call. It is looked up only after the parent's turn, so an owner gone by then is
// skipped.
void pop_up::focus_out(item* new_focus)
{
    has_focus_ = false;
    if (parent_)
        parent_->focus_out(new_focus);
    if (item* owner = get_owner())
        owner->focus_out(new_focus);
}

}  // namespace kelo::wixel
