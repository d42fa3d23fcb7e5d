#pragma once

#include "libs/zandor_monitoring/app_platform.h"

#include <vector>

namespace kelo {

// Moving the borderless window by its title bar: the pointer's travel on the
// desktop since the press moves the window rectangle saved at the press.
class window_drag {
public:
    // How much of the title bar's width stays on a screen, so that some of
    // it besides its buttons can still be taken.
    static constexpr int reachable_bar_width = 64;

    // A press at height y inside the top widget starts a drag when it is the
    // left button (0) and lies above the title bar's lower edge.
    static bool starts_drag(int button, int y, int bar_height) { return button == 0 && y < bar_height; }

    // The window placed nearest to rect with its title bar (bar_height high)
    // reachable: its whole height and at least reachable_bar_width of its
    // width (all of a narrower bar) on one of the screens. Unchanged when no
    // screen is known.
    static window_rect keep_bar_reachable(const window_rect& rect, int bar_height,
                                          const std::vector<window_rect>& screens);

    void begin(const desktop_point& pointer, const window_rect& rect);
    void end() { active_ = false; }
    bool is_active() const { return active_; }
    // Where the window goes for the pointer there; its size stays.
    window_rect moved_to(const desktop_point& pointer) const;
    // The window is to be asked for that place: it is not the one asked for
    // last in this drag (the window's own at the press, at first). The
    // window's place as last told may lag behind what was asked since.
    bool take_request(const window_rect& to);

private:
    bool active_ = false;
    desktop_point start_;
    window_rect start_rect_;
    window_rect asked_;
};

}  // namespace kelo
