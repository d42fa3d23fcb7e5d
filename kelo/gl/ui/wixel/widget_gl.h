#pragma once

#include "kelo/gl/framebuffer.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"

#include <iosfwd>

namespace kelo::wixel {

// A container that shows an off-screen picture over its inner area, after
// its children: its owner renders into the framebuffer and the texture; the
// widget only draws the texture once it holds data. It never scrolls, and
// left presses and double clicks anywhere in it are reported as its events.
// Main thread only.
class widget_gl : public container {
public:
    static constexpr std::int32_t type_code = 17;

    widget_gl(const std::string& name, std::int32_t id, bool visible, bool title_bar, bool fixed,
              const point& position);
    ~widget_gl() override;

    std::int32_t type() const override { return type_code; }
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool mouse_event(mouse_state& state) override;
    void mouse_out() override;
    void compute_viewport() override;
    void container_post_draw(const point& origin, float alpha) override;

    // The inner area: width and height less the margins and the title bar.
    extent viewport() const { return viewport_; }
    // For the owner, who renders into them.
    gl::texture_rect& render_texture() { return texture_; }
    gl::framebuffer& render_target() { return framebuffer_; }
    void set_draw_flag(bool value) { draw_flag_ = value; }

private:
    bool draw_flag_ = true;
    gl::texture_rect texture_{true};
    gl::framebuffer framebuffer_{4, true};
    extent viewport_;
};

}  // namespace kelo::wixel
