#include "kelo/gl/sdl/sdl_video.h"

#include "kelo/gl/sdl/sdl_event_translator.h"
#include "kelo/gl/sdl/sdl_system_pointer.h"
#include "kelo/gl/sdl/sdl_display_loss.h"

#include "kelo/log_stream.h"
#include "kelo/system/platform.h"
#include "kelo/system/sdl/sdl_video.h"

#include <SDL.h>

#include <mutex>
#include <string>

namespace kelo::gl::sdl {

namespace {

std::mutex video_mutex;
bool video_running = false;

// Any thread: SDL's queue takes events from every thread.
void post_quit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

bool init_video()
{
    std::lock_guard<std::mutex> lock(video_mutex);
    if (video_running)
        return true;

    // The window procedure decides when the program ends, as a close message
    // does; SDL must not turn the last window's close into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window is also a click in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A second press is a double click only within a desktop's few pixels
    // of the first (GTK's 5): with SDL's own 32, a quick Ctrl+click on the
    // next row would be taken for one and lost.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS,
                std::to_string(sdl_event_translator::double_click_radius).c_str());
    // Before SDL opens its connections to the display.
    end_on_display_loss();
    // The window layer's reference is held for the life of the process:
    // shutting SDL video down under live windows and contexts is never safe.
    if (!kelo::sdl::acquire_video())
        return false;
    watch_display_connections();
    // Mouse messages carry the pointer's desktop point, which only the
    // window system's own events give.
    enable_system_pointer_events();
    // A terminate request, also one that came during the start, is a quit,
    // as SDL makes of one where nobody took the signal before it.
    kelo::platform::set_end_request_handler(post_quit);
    video_running = true;
    return true;
}

bool is_video_running()
{
    std::lock_guard<std::mutex> lock(video_mutex);
    return video_running;
}

}  // namespace kelo::gl::sdl
