#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/ui/wixel/system_ui_platform.h"
#include "kelo/system/win32_messages.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

// A key that waited in the queue is handled with the modifiers it was sent
// with, whatever the keyboard holds by the time it is handled.
TEST(system_ui_platform, modifier_keys_are_those_of_the_message_being_handled)
{
    gl::gl_window_manager* manager = gl::gl_window_manager::instance();
    ASSERT_NE(manager, nullptr);
    const gl::message_modifiers cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    wixel::system_ui_platform platform;
    for (const gl::message_modifiers& held : cases) {
        gl::window_message key;
        key.window = 0;
        key.message = wm_keydown;
        key.wparam = 'Q';
        key.modifiers = held;
        manager->dispatch(key);
        const key_modifiers_state seen = platform.modifier_keys();
        EXPECT_EQ(seen, (key_modifiers_state{held.ctrl, held.alt, held.shift}))
            << held.ctrl << held.alt << held.shift;
    }
}

}  // namespace
}  // namespace kelo
