/*
 * Draws one widget texture with the fragment program picked for it, while a scope object puts the
 * earlier program mode back on every return.
 */
#include "kelo/gl/ui/wixel/skin_draw.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

fragment_mode_scope::fragment_mode_scope(wixel_interface& ui) : ui_(ui), mode_(ui.get_fragment_mode()) {}

fragment_mode_scope::~fragment_mode_scope()
{
    ui_.enable_fragment_program(mode_);
}

void draw_skin_texture(wixel_interface& ui, gl::texture* texture, float x, float y, float w, float h,
                       const std::function<void()>& set_color)
{
    // Made before any program change, because it must record the caller's mode.
    const fragment_mode_scope scope(ui);
    if (!texture || !texture->is_valid()) {
        ui.enable_fragment_program(static_cast<const gl::texture*>(nullptr));
        return;
    }
    ui.enable_fragment_program(texture);
    // An empty function leaves the current colour in force.
    if (set_color)
        set_color();
    texture->draw(x, y, w, h, false, false, false);
}

}  // namespace kelo::wixel
