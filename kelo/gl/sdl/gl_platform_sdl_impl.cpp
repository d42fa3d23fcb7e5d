#include "kelo/gl/gl_platform.h"

#include "kelo/gl/gl_window.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/sdl_event_translator.h"
#include "kelo/gl/sdl/sdl_system_pointer.h"
#include "kelo/gl/sdl/sdl_video.h"
#include "kelo/gl/sdl/sdl_window_loss.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

namespace kelo::gl::platform {

namespace {

// SDL turns a terminate request (SIGTERM, SIGINT) into its quit event when it
// next looks at its events; one that lands just as a wait begins would
// otherwise wait for the next event. So no single wait lasts longer.
constexpr int longest_wait_ms = 5000;

// Waits up to wait_ms (negative: no limit) for an event; false when none came.
bool wait_for_event(SDL_Event& event, int wait_ms)
{
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(wait_ms, 0));
    for (;;) {
        int slice = longest_wait_ms;
        if (wait_ms >= 0) {
            const Uint64 now = SDL_GetTicks64();
            if (now >= deadline)
                return false;
            slice = static_cast<int>(std::min<Uint64>(deadline - now, longest_wait_ms));
        }
        if (SDL_WaitEventTimeout(&event, slice) == 1)
            return true;
    }
}

// The event that only ends a wait; the translator passes over it.
Uint32 wake_event_type()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

template <void (*get)(SDL_Window*, int*, int*)>
bool window_geometry(std::uint32_t window_id, int& first, int& second)
{
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    if (window == nullptr)
        return false;
    get(window, &first, &second);
    return true;
}

// The program's window that is that window of the window system; 0 for none.
std::uint32_t program_window(unsigned long system_window)
{
    if (const gl_window_manager* manager = gl_window_manager::instance())
        for (const gl_window* window : manager->get_windows())
            if (sdl::is_system_window(static_cast<std::uint32_t>(window->get_handle()), system_window))
                return static_cast<std::uint32_t>(window->get_handle());
    return 0;
}

// Main thread only, like the events it reads.
sdl::sdl_event_translator& translator()
{
    static sdl::sdl_event_translator instance(window_geometry<SDL_GetWindowPosition>,
                                              window_geometry<SDL_GetWindowSize>, sdl::read_desktop_pointer,
                                              program_window);
    return instance;
}

std::atomic<bool> end_seen{false};

// Sees each event as it is queued, on the thread that queues it.
int SDLCALL watch_for_an_end(void*, SDL_Event* event)
{
    unsigned long gone = 0;
    if (event->type == SDL_QUIT ||
        (event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
         sdl::read_window_destroyed(*event->syswm.msg, gone) && program_window(gone) != 0))
        end_seen.store(true);
    return 1;
}

}  // namespace

std::vector<display_info> get_displays()
{
    std::vector<display_info> displays;
    if (!sdl::init_video())
        return displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int index = 0; index < count; ++index) {
        SDL_DisplayMode mode;
        SDL_Rect bounds;
        if (SDL_GetCurrentDisplayMode(index, &mode) != 0 || SDL_GetDisplayBounds(index, &bounds) != 0)
            continue;
        display_info display;
        display.x = bounds.x;
        display.y = bounds.y;
        display.width = mode.w;
        display.height = mode.h;
        display.monitor_left = bounds.x;
        display.monitor_top = bounds.y;
        display.monitor_width = bounds.w;
        display.monitor_height = bounds.h;
        displays.push_back(display);
    }
    return displays;
}

void set_double_click_time(int milliseconds)
{
    // A hint is this process's own setting; the desktop's stays untouched.
    // SDL counts by it the presses the window system gives no time for.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, std::to_string(milliseconds).c_str());
    translator().set_double_click_time(static_cast<std::uint32_t>(std::max(milliseconds, 0)));
}

void capture_mouse(bool capture)
{
    if (sdl::is_video_running())
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool pump_events(int wait_ms)
{
    if (!sdl::is_video_running())
        return false;
    // While a button is held, each intake reads the pointer for a release
    // that went elsewhere: a wait then lasts a frame at most, as a pass of
    // the frame loop does.
    constexpr int frame_ms = static_cast<int>(frame_budget_ms);
    if (wait_ms != 0 && translator().holds_core_button())
        wait_ms = wait_ms < 0 ? frame_ms : std::min(wait_ms, frame_ms);
    bool first = true;
    const auto next = [&](SDL_Event& event) {
        const bool waited = std::exchange(first, false) && wait_ms != 0 && wait_for_event(event, wait_ms);
        if (!waited && SDL_PollEvent(&event) != 1)
            return false;
        if (event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr)
            sdl::keep_capture_across_entry(*event.syswm.msg);
        return true;
    };
    std::vector<window_message> messages;
    translator().translate_waiting(next, messages);
    for (const auto& missed : translator().take_missed_releases())
        sdl::tell_release(missed.window_id, missed.button);
    if (message_queue* queue = message_queue::instance())
        for (const auto& message : messages)
            queue->post(message);
    return true;
}

void wake_events()
{
    if (!sdl::is_video_running())
        return;
    const Uint32 type = wake_event_type();
    if (type == static_cast<Uint32>(-1))
        return;
    SDL_Event wake{};
    wake.type = type;
    SDL_PushEvent(&wake);
}

bool end_asked()
{
    if (!sdl::is_video_running())
        return false;
    // A quit queued before the first call is in the queue still.
    static const bool watching = (SDL_AddEventWatch(watch_for_an_end, nullptr), true);
    (void)watching;
    SDL_PumpEvents();
    return end_seen.load() || SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

void* get_current_render_context()
{
    return SDL_GL_GetCurrentContext();
}

}  // namespace kelo::gl::platform
