#include "kelo/system/message_box.h"
#include "kelo/system/sdl/sdl_video.h"

#include <SDL.h>

namespace kelo::platform::detail {

bool system_box_has_a_screen()
{
    // Video that fell back on a driver drawing nowhere found no display to
    // show a box on; SDL would still fork a process to try one.
    // Asked only of started video: the question sets SDL's error otherwise,
    // which a thread not made by SDL never frees.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || sdl::draws_on_a_screen(driver);
}

bool show_system_message_box(const std::string& caption, const std::string& text, message_box_icon icon)
{
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (icon == message_box_icon::warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == message_box_icon::information)
        flags = SDL_MESSAGEBOX_INFORMATION;
    // SDL's box opens a display of its own; when none answers it runs
    // zenity, and takes zenity's failure for a button pressed. So the box is
    // tried only where video starts on a driver that draws on a screen. The
    // failure is not logged: the box's text is, instead.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const bool shown = sdl::draws_on_a_screen(SDL_GetCurrentVideoDriver()) &&
                       SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

}  // namespace kelo::platform::detail
