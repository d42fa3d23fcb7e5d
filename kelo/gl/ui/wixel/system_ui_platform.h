#pragma once

#include "kelo/gl/ui/wixel/ui_platform.h"

namespace kelo::wixel {

// The platform of the running program: the system clock, the modifier keys
// of the window message being handled, and the window cursor through the
// system tools.
class system_ui_platform final : public ui_platform {
public:
    std::uint64_t now_ms() override;
    key_modifiers_state modifier_keys() override;
    void set_cursor_shape(int id) override;
    void set_cursor_position(int x, int y) override;
    void hide_cursor() override;
    void show_cursor() override;
};

}  // namespace kelo::wixel
