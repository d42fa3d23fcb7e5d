/*
 * Shows a texture that its owner fills, stretched over the container's inner area.
 * compute_viewport() derives that area from the size, the margins and the title bar, and
 * container_post_draw() paints the texture over it once the texture is valid. Mouse input goes to
 * the container first, and unused left presses and double clicks become events. Saving and loading
 * wrap the container's own block.
 */
#include "kelo/gl/ui/wixel/widget_gl.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/program_scope.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/gl/ui/wixel/layout_file.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace kelo::wixel {

namespace {

constexpr std::int32_t gl_press = 1;  // kind of a press; a double click is 5

}  // namespace

widget_gl::widget_gl(const std::string& name, std::int32_t id, bool visible, bool title_bar, bool fixed,
                     const point& position)
    : container(name, id, visible, title_bar, fixed, position)
{
    edge_margin_ = 0;
    compute_size();
    const extent bar = bar_size();
    // The minimum height keeps room for the hotspot and, if shown, the title bar; the bar is read
    // only after compute_size().
    set_min_size(bar_visible_ ? bar.width : 0, hotspot_size_.height + (bar_visible_ ? bar.height : 0));
    set_size(320, 240);
}

widget_gl::~widget_gl() = default;

void widget_gl::compute_viewport()
{
    if (bar_visible_) {
        // The title's room: its text and the buttons, and the icon when there is one.
        std::int32_t w = std::max(label_size_.width + 40, 0);
        if (title_icon_ && title_icon_->is_valid())
            w += label_size_.height + 5;
        bar_size_.width = w;
    }
    // The margin counts on both sides, the bar once: 320 by 240 with no margin and a bar 20 high
    // leaves 320 by 220.
    viewport_ = {size_.width - 2 * edge_margin_, size_.height - 2 * edge_margin_ - bar_size().height};
}

void widget_gl::container_post_draw(const point& origin, float alpha)
{
    container::container_post_draw(origin, alpha);
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !texture_.is_valid())
        return;
    const gl::scoped_debug_group group("widget_gl::container_post_draw()", 0);
    const program_scope restore(*ui);
    ui->enable_fragment_program(&texture_);
    ui->set_colors_gl(0, alpha, 1.0f, draw_flag_);
    // These offsets mirror compute_viewport(), so the picture covers exactly the area measured
    // there.
    const float x = static_cast<float>(origin.x + edge_margin_);
    const float y = static_cast<float>(origin.y + bar_size().height + edge_margin_);
    texture_.draw(x, y, static_cast<float>(viewport_.width), static_cast<float>(viewport_.height));
}

bool widget_gl::mouse_event(mouse_state& state)
{
    if (container::mouse_event(state))
        return true;
    if (state.button != 0)
        return false;
    if (state.state == mouse_state::pressed || state.state == mouse_state::double_click) {
        // The event kind is the mouse state plus one, so it depends on the numeric values of the
        // mouse states.
        throw_event(state.state + gl_press);
        return true;
    }
    return false;
}

void widget_gl::mouse_out()
{
    // Calls the item's version directly, passing over the container's, and then sets the arrow
    // cursor.
    item::mouse_out();
    if (wixel_interface* ui = wixel_interface::current())
        ui->platform().set_cursor_shape(arrow_cursor);
}

void widget_gl::save(std::ostream& stream)
{
    stream << "<widget_gl>\n<container_widget> ";
    container::save(stream);
    stream << " </container_widget> </widget_gl>\n";
}

void widget_gl::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<widget_gl>"))
        return;
    // Tokens other than the container block are ignored here; its closing tag must be consumed
    // before the reading goes on.
    read_block(stream, "<widget_gl>", [&](const std::string& token) {
        if (token == "<container_widget>") {
            container::load(stream);
            expect(stream, "</container_widget>");
        }
    });
}

}  // namespace kelo::wixel
