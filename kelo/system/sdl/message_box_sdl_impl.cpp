#include "kelo/system/message_box.h"
#include "kelo/system/sdl/sdl_video.h"

#include <SDL.h>

namespace kelo::platform::detail {

bool show_system_message_box(const std::string& caption, const std::string& text, message_box_icon icon)
{
    // Video that fell back on a driver drawing nowhere found no display to
    // show a box on; SDL would still fork a process to try one.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && !sdl::draws_on_a_screen(driver))
        return false;
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (icon == message_box_icon::warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == message_box_icon::information)
        flags = SDL_MESSAGEBOX_INFORMATION;
    // Works before SDL's video is started, from any thread: the box opens its own display connection.
    return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace kelo::platform::detail
