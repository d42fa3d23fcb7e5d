#pragma once

#include "libs/zandor_monitoring/app_platform.h"

namespace kelo {

// Moving the borderless window by its title bar: the pointer's travel since
// the press moves the window rectangle saved at the press.
class window_drag {
public:
    // A press at height y inside the top widget starts a drag when it is the
    // left button (0) and lies above the title bar's lower edge.
    static bool starts_drag(int button, int y, int bar_height) { return button == 0 && y < bar_height; }

    void begin(int cursor_x, int cursor_y, const window_rect& rect);
    void end() { active_ = false; }
    bool is_active() const { return active_; }
    // Where the window goes for the pointer at (cursor_x, cursor_y); its size stays.
    window_rect moved_to(int cursor_x, int cursor_y) const;

private:
    bool active_ = false;
    int start_x_ = 0;
    int start_y_ = 0;
    window_rect start_rect_;
};

}  // namespace kelo
