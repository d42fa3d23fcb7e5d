/*
 * Sends each drag as one xdotool command and judges its landing by window geometry and a
 * screenshot. place_ links the steps: the start fills it, drag presses relative to it, and only
 * lands_at renews it, so call lands_at between drags that move the window.
 */
#include "libs/zandor_monitoring/posix/tests/support/program_drag_fixture.h"

#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"

#include <cstdlib>

namespace kelo::test {

using std::chrono_literals::operator""s;

void program_drag::start_and_wait_for_the_bar()
{
    picture<4> shot;
    start_and_wait_for_the_window(id_, place_, shot, "screen.png");
}

void program_drag::drag(int steps, int dx, int dy, const std::string& pause)
{
    std::vector<std::string> chain{"xdotool"};
    add_drag(chain, place_.x + 10, place_.y + 8, steps, dx, dy, pause);
    tool(chain);
}

void program_drag::add_drag(std::vector<std::string>& chain, int x, int y, int steps, int dx, int dy,
                           const std::string& pause)
{
    chain.insert(chain.end(), {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    for (int step = 0; step < steps; ++step) {
        // Three steps get two sleeps, none before the first move.
        if (!pause.empty() && step > 0)
            chain.insert(chain.end(), {"sleep", pause});
        // The -- ends the options, so a negative dx such as -30 is not read as one.
        chain.insert(chain.end(), {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
    }
    chain.insert(chain.end(), {"mouseup", "1"});
}

bool program_drag::lands_at(int x, int y, const std::string& what)
{
    geometry now;
    const bool landed = poll_until(
        [&] {
            now = window_geometry(id_);
            if (std::abs(now.x - x) > 2 || std::abs(now.y - y) > 2)
                return false;
            picture<4> shot;
            // Reading the place again after the screenshot rejects a picture taken while the
            // window was still moving.
            return screenshot("dragged.png", shot) && is_accent_red(pixel(shot, now.x + 2, now.y + 2)) &&
                   window_geometry(id_).x == now.x && window_geometry(id_).y == now.y;
        },
        30s);
    EXPECT_TRUE(landed) << what << ": expected " << x << ", " << y << "; the window is at " << now.x << ", "
                        << now.y;
    // Kept on a timeout too, so a later drag starts from the last place read.
    place_ = now;
    return landed;
}

}  // namespace kelo::test
