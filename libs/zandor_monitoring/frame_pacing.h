#pragma once

#include <cstdint>
#include <optional>

namespace kelo {

// Whether a tick draws the window. A frame is drawn when something asks for
// one (input, new data, an animation), and the tick after it as well, so a
// layout that settles while a frame is drawn shows at once. Otherwise one
// frame per rest interval is the safety net for a change nothing announced:
// an unchanged frame is not drawn 60 times a second.
class frame_pacing {
public:
    static constexpr std::uint64_t rest_interval_ms = 1000;

    // True when the tick at now_ms draws; a draw starts the interval again.
    bool should_draw(std::uint64_t now_ms, bool asked);

private:
    std::optional<std::uint64_t> last_draw_ms_;
    bool settling_ = false;
};

}  // namespace kelo
