#include "kelo/gl/ui/wixel/system_ui_platform.h"

#include "kelo/gl/gl_window_manager.h"
#include "kelo/system/system_tools.h"
#include "kelo/timing/time.h"

namespace kelo::wixel {

std::uint64_t system_ui_platform::now_ms()
{
    return get_system_time_ms();
}

key_modifiers_state system_ui_platform::modifier_keys()
{
    // The keys as they were at the message being handled: the live state may
    // already be past a key that waited in the queue.
    if (const gl::gl_window_manager* manager = gl::gl_window_manager::instance()) {
        const gl::message_modifiers& held = manager->get_message_modifiers();
        return {held.ctrl, held.alt, held.shift};
    }
    return system_tools::get_modifier_keys();
}

void system_ui_platform::set_cursor_shape(int id)
{
    if (system_tools* tools = system_tools::instance())
        tools->set_cursor_shape(id);
}

void system_ui_platform::set_cursor_position(int x, int y)
{
    // 0: the window that has the keyboard focus.
    if (system_tools* tools = system_tools::instance())
        tools->set_cursor_position(x, y, 0);
}

void system_ui_platform::hide_cursor()
{
    if (system_tools* tools = system_tools::instance())
        tools->hide_cursor();
}

void system_ui_platform::show_cursor()
{
    if (system_tools* tools = system_tools::instance())
        tools->show_cursor();
}

}  // namespace kelo::wixel
