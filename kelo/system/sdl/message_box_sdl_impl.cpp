#include "kelo/system/message_box.h"

#include <SDL.h>

namespace kelo::platform::detail {

bool show_system_message_box(const std::string& caption, const std::string& text, message_box_icon icon)
{
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (icon == message_box_icon::warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == message_box_icon::information)
        flags = SDL_MESSAGEBOX_INFORMATION;
    // Works before SDL's video is started, from any thread: the box opens its own display connection.
    return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace kelo::platform::detail
