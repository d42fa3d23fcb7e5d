#pragma once

#include "kelo/gl/display_manager.h"
#include "libs/zandor_monitoring/app_platform.h"

#include <atomic>
#include <cstdint>
#include <functional>

union SDL_Event;

namespace kelo {

// The desktop through SDL: the main window, the pointer of the message
// being handled, the screens, the desktop's opener, the window message queue
// and the texture pool.
class sdl_app_platform : public app_platform {
public:
    // Reads the displays as SDL reports them; tests count the readings.
    using display_reader = std::function<gl::display_modes()>;
    // Reads the part of each display that windows may use (the window
    // manager's work area of the desktop in use, without its panels).
    using work_area_reader = std::function<std::vector<window_rect>()>;

    explicit sdl_app_platform(display_reader read_displays = {}, work_area_reader read_work_areas = {});
    ~sdl_app_platform() override;
    sdl_app_platform(const sdl_app_platform&) = delete;
    sdl_app_platform& operator=(const sdl_app_platform&) = delete;

    std::unique_ptr<app_window> create_window(const std::string& title, const window_rect& rect,
                                              const std::string& skin_folder, std::string& error) override;
    bool open_with_desktop(const std::string& path) override;
    void post_quit(int exit_code) override;
    void end_frame() override;
    desktop_point pointer_at_message() const override;
    // The part of each screen that windows may use on the desktop in use.
    // Read once, then again after SDL reported a display change or a press
    // of a mouse button: a panel that comes or goes, or another desktop
    // switched to, changes no display, and whatever a press starts (a pull
    // of the grip, a drag of the title bar) sees the desktop as it is.
    std::vector<window_rect> get_screens() override;

    // Marks the screens for a new reading at each display change and each
    // press SDL reports.
    void watch_displays();

private:
    static int on_event(void* self, SDL_Event* event);

    display_reader read_displays_;
    work_area_reader read_work_areas_;
    std::vector<window_rect> screens_;
    // The main window's: its connection to the window system reads the
    // desktop's work areas.
    std::uint32_t window_id_ = 0;
    std::atomic<bool> screens_stale_{true};
    bool watching_ = false;
};

}  // namespace kelo
