#pragma once

#include "libs/zandor_monitoring/app_platform.h"

namespace kelo {

// The desktop through SDL: the main window, the global pointer, the
// desktop's opener, the window message queue and the texture pool.
class sdl_app_platform : public app_platform {
public:
    std::unique_ptr<app_window> create_window(const std::string& title, const window_rect& rect,
                                              const std::string& skin_folder, std::string& error) override;
    bool open_with_desktop(const std::string& path) override;
    void post_quit(int exit_code) override;
    void end_frame() override;
};

}  // namespace kelo
