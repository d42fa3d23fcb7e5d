/*
 * Routes each window message to the window that owns its handle. dispatch() records the message's
 * modifiers and pointer and then calls window_event_callback(), so handlers can read both while
 * they run. The window list holds plain pointers and deletes none of them, so a window must be
 * removed before it is destroyed.
 */
#include "kelo/gl/gl_window_manager.h"

#include "kelo/gl/gl_platform.h"
#include "kelo/gl/gl_window.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"

#include <algorithm>
#include <exception>

namespace kelo::gl {

gl_window_manager::gl_window_manager()
{
    // For this process only: the desktop's own setting stays the user's.
    platform::set_double_click_time(double_click_time_ms);
}

std::int64_t gl_window_manager::window_event_callback(window_handle window, std::uint32_t message,
                                                      std::uint64_t wparam, std::uint64_t lparam)
{
    try {
        for (gl_window* candidate : windows_) {
            if (candidate->get_handle() != window)
                continue;
            if (candidate->window_event(message, wparam, lparam))
                return 0;
            // The loop ends after the first match whatever the window answered, so a handler may
            // add or remove windows without a stale iterator being used afterwards.
            break;
        }
    } catch (const std::exception& error) {
        // Whatever threw wrote the text; a file system error names its paths.
        ERROR << "Main Thread : exception during gl_window_manager::window_event_callback() - "
              << exception_text(error);
    } catch (...) {
        // After logging, the message goes to the default procedure as if unhandled.
        ERROR << "Main Thread : exception during gl_window_manager::window_event_callback()";
    }
    return default_window_procedure(window, message, wparam, lparam);
}

std::int64_t gl_window_manager::dispatch(const window_message& message)
{
    message_modifiers_ = message.modifiers;
    message_pointer_ = message.pointer;
    return window_event_callback(message.window, message.message, message.wparam, message.lparam);
}

void gl_window_manager::add_window(gl_window* window)
{
    windows_.push_back(window);
}

// An unknown window is ignored, and one that was added twice loses only its first entry.
void gl_window_manager::remove_window(const gl_window* window)
{
    auto found = std::find(windows_.begin(), windows_.end(), window);
    if (found != windows_.end())
        windows_.erase(found);
}

std::int64_t default_window_procedure(window_handle, std::uint32_t, std::uint64_t, std::uint64_t)
{
    return 0;
}

}  // namespace kelo::gl
