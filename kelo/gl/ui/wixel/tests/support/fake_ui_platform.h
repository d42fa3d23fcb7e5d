#pragma once

#include "kelo/gl/ui/wixel/ui_platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::wixel::test {

// A platform the test drives: a clock it sets, modifier keys it holds, and
// a record of the cursor calls.
class fake_ui_platform final : public ui_platform {
public:
    struct state {
        std::uint64_t now_ms = 1000;
        key_modifiers_state keys;
        std::vector<int> cursor_shapes;  // every shape set, in order
        int cursor_x = 0;
        int cursor_y = 0;
        bool cursor_hidden = false;
        // "hide", "show" and "move x y", in order.
        std::vector<std::string> cursor_log;
    };

    // The state stays with the test while the interface owns the platform.
    explicit fake_ui_platform(state& shared) : state_(&shared) {}

    std::uint64_t now_ms() override { return state_->now_ms; }
    key_modifiers_state modifier_keys() override { return state_->keys; }
    void set_cursor_shape(int id) override;
    void set_cursor_position(int x, int y) override;
    void hide_cursor() override;
    void show_cursor() override;

private:
    state* state_ = nullptr;
};

}  // namespace kelo::wixel::test
