#include "libs/zandor_monitoring/sdl/sdl_app_platform.h"

#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/sdl_system_pointer.h"
#include "kelo/gl/sdl/sdl_video.h"
#include "kelo/gl/sdl/sdl_x11_window.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/system/sdl/sdl_video.h"
#include "kelo/system/system_tools.h"
#include "libs/zandor_monitoring/screen_list.h"
#include "libs/zandor_monitoring/sdl/desktop_work_area.h"
#include "libs/zandor_monitoring/sdl/main_window.h"
#include "libs/zandor_monitoring/sdl/x11_root_property.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kelo {

namespace {

gl::display_modes read_sdl_displays()
{
    gl::display_modes modes;
    if (gl::display_manager* displays = gl::display_manager::instance())
        displays->fill(modes);
    return modes;
}

// SDL's usable bounds: the display less the work area's margins where the
// window manager publishes one (_NET_WORKAREA), else the whole display.
// SDL reads the first desktop's area, whichever desktop is in use.
std::vector<window_rect> read_sdl_work_areas()
{
    std::vector<window_rect> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int index = 0; index < count; ++index)
        if (SDL_Rect usable{}; SDL_GetDisplayUsableBounds(index, &usable) == 0)
            areas.push_back({usable.x, usable.y, usable.w, usable.h});
    return areas;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A desktop past this is no manager's: it bounds what a press reads.
constexpr long most_desktops = 1024;
#endif

// SDL's usable bounds, of the desktop in use: each display within that
// desktop's work area (empty for a display outside it), as SDL reads them
// within the first desktop's. None where the window is not on X11 or the
// root window holds no area for the desktop in use: SDL's reading then.
std::optional<std::vector<window_rect>> read_x11_work_areas(std::uint32_t window_id)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x11_window = 0;
    if (!gl::sdl::x11_window_of(SDL_GetWindowFromID(window_id), display, x11_window))
        return std::nullopt;
    const std::vector<long> current = read_root_cardinals(display, "_NET_CURRENT_DESKTOP", 1);
    if (current.empty() || current[0] < 0 || current[0] >= most_desktops)
        return std::nullopt;
    const std::vector<long> values = read_root_cardinals(display, "_NET_WORKAREA", 4 * (current[0] + 1));
    const std::optional<window_rect> area = desktop_work_area(values, current[0]);
    if (!area)
        return std::nullopt;
    const SDL_Rect work{area->x, area->y, area->width, area->height};
    std::vector<window_rect> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int index = 0; index < count; ++index)
        if (SDL_Rect bounds{}; SDL_GetDisplayBounds(index, &bounds) == 0) {
            SDL_Rect usable{};
            if (SDL_IntersectRect(&bounds, &work, &usable) == SDL_TRUE)
                areas.push_back({usable.x, usable.y, usable.w, usable.h});
            else
                areas.push_back({});
        }
    return areas;
#else
    (void)window_id;
    return std::nullopt;
#endif
}

}  // namespace

sdl_app_platform::sdl_app_platform(display_reader read_displays, work_area_reader read_work_areas)
    : read_displays_(read_displays ? std::move(read_displays) : display_reader(read_sdl_displays)),
      read_work_areas_(read_work_areas ? std::move(read_work_areas) : work_area_reader([this] {
          std::optional<std::vector<window_rect>> areas = read_x11_work_areas(window_id_);
          return areas ? std::move(*areas) : read_sdl_work_areas();
      }))
{
}

sdl_app_platform::~sdl_app_platform()
{
    SDL_DelEventWatch(&sdl_app_platform::on_event, this);
}

void sdl_app_platform::watch_displays()
{
    if (watching_)
        return;
    // Called as SDL queues each event, whoever reads the queue. Once SDL
    // video runs: starting SDL's events forgets watches made before.
    SDL_AddEventWatch(&sdl_app_platform::on_event, this);
    watching_ = true;
}

int sdl_app_platform::on_event(void* self, SDL_Event* event)
{
    // A press SDL makes nothing of (it still takes the button for held, its
    // release unseen) comes only as the window system's report: a press too.
    gl::sdl::system_pointer_event report;
    const bool reported_press = event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
                                gl::sdl::read_system_pointer_event(*event->syswm.msg, report) &&
                                report.pressed != 0;
    if (event->type == SDL_DISPLAYEVENT || event->type == SDL_MOUSEBUTTONDOWN || reported_press)
        static_cast<sdl_app_platform*>(self)->screens_stale_ = true;
    return 0;
}

std::unique_ptr<app_window> sdl_app_platform::create_window(const std::string& title, const window_rect& rect,
                                                            const std::string& skin_folder, std::string& error)
{
    // A window on a driver that draws nowhere would run unseen: no window.
    // The driver is asked before a window is made: the window would load the
    // driver's GL library (Mesa's EGL for "offscreen") and unload it again,
    // and what that library keeps would then be a leak from a module gone,
    // which no leak suppression can name.
    if (gl::sdl::init_video() && !sdl::draws_on_a_screen(SDL_GetCurrentVideoDriver())) {
        error = "the window cannot be created (no display: the video driver is \"" + sdl::current_video_driver() +
                "\")";
        return nullptr;
    }
    auto window = std::make_unique<main_window>(title, rect.x, rect.y, rect.width, rect.height,
                                                main_window::popup_style);
    if (!window->is_valid()) {
        error = "the window cannot be created (" + sdl::last_error().quoted() + ")";
        return nullptr;
    }
    window_id_ = window->get_handle();
    watch_displays();
    if (!window->init(skin_folder)) {
        error = "no OpenGL context for the window (" + sdl::last_error().quoted() + ")";
        return nullptr;
    }
    return window;
}

bool sdl_app_platform::open_with_desktop(const std::string& path)
{
    return system_tools::open_with_desktop(path);
}

void sdl_app_platform::post_quit(int exit_code)
{
    if (gl::message_queue* queue = gl::message_queue::instance())
        queue->post_quit(exit_code);
}

void sdl_app_platform::end_frame()
{
    if (gl::tex_manager* pool = gl::tex_manager::instance())
        pool->update();
}

desktop_point sdl_app_platform::pointer_at_message() const
{
    gl::gl_window_manager* manager = gl::gl_window_manager::instance();
    if (manager == nullptr)
        return {};
    const gl::message_point& pointer = manager->get_message_pointer();
    return {pointer.x, pointer.y};
}

std::vector<window_rect> sdl_app_platform::get_screens()
{
    if (screens_stale_.exchange(false))
        screens_ = usable_screens(desktop_screens(read_displays_()), read_work_areas_());
    return screens_;
}

}  // namespace kelo
