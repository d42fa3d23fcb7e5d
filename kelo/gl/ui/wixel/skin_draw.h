#pragma once

#include "kelo/gl/ui/wixel/geometry.h"

#include <functional>

namespace kelo::gl {
class texture;
}

namespace kelo::wixel {

class wixel_interface;

// Selects the fragment program again that was current when it was made,
// also when the draw ends early.
class fragment_mode_scope {
public:
    explicit fragment_mode_scope(wixel_interface& ui);
    ~fragment_mode_scope();
    fragment_mode_scope(const fragment_mode_scope&) = delete;
    fragment_mode_scope& operator=(const fragment_mode_scope&) = delete;

private:
    wixel_interface& ui_;
    int mode_;
};

// The widgets' skin-texture draw: the program that suits the texture, the
// colour the look asks for, then the texture over the rectangle; without a
// texture the program is switched off and nothing is drawn. The program
// mode is put back afterwards.
void draw_skin_texture(wixel_interface& ui, gl::texture* texture, float x, float y, float w, float h,
                       const std::function<void()>& set_color);

}  // namespace kelo::wixel
