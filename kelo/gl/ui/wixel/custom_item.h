/*
 * Forwards an item's draw, mouse, enter and leave calls to functions set at run time, so a special
 * element needs no subclass. Each callback is optional and receives the item itself, except the
 * leave callback, which takes no arguments.
 */
#pragma once

#include "kelo/gl/ui/wixel/item.h"

#include <functional>

namespace kelo::wixel {

// An item whose drawing and pointer handling come from the caller (the
// plots of the monitoring view). Main thread only.
class custom_item : public item {
public:
    static constexpr std::int32_t type_code = 42;
    using draw_callback = std::function<void(point, float, custom_item&)>;
    using mouse_callback = std::function<bool(const mouse_state&, custom_item&)>;
    using enter_callback = std::function<void(const point&, custom_item&)>;
    using leave_callback = std::function<void()>;

    custom_item(const std::string& name, std::int32_t id) : item(name, id) {}
    ~custom_item() override = default;

    std::int32_t type() const override { return type_code; }
    void on_draw(const point& origin, float alpha) override;
    bool mouse_event(mouse_state& state) override;
    void mouse_on(const point& local) override;
    void mouse_out() override;

    // Each setter replaces the earlier callback; passing an empty function removes it.
    void set_draw_callback(draw_callback f) { draw_ = std::move(f); }
    void set_mouse_callback(mouse_callback f) { mouse_ = std::move(f); }
    void set_enter_callback(enter_callback f) { enter_ = std::move(f); }
    void set_leave_callback(leave_callback f) { leave_ = std::move(f); }

private:
    // The item keeps these until they are replaced or it is destroyed, so whatever they capture by
    // reference must live as long.
    draw_callback draw_;
    mouse_callback mouse_;
    enter_callback enter_;
    leave_callback leave_;
};

}  // namespace kelo::wixel
