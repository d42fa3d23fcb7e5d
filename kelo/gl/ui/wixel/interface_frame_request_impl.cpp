// When a frame is worth drawing: the toolkit's side of drawing only what
// changed or moves.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

void wixel_interface::request_frame()
{
    frame_due_ms_ = 0;
}

void wixel_interface::request_frame_at(std::uint64_t time_ms)
{
    frame_due_ms_ = std::min(frame_due_ms_, time_ms);
}

bool wixel_interface::frame_wanted() const
{
    // Only a frame delivers what waits (and lets a postponed event go).
    if (!internal_events_.empty() || !event_queue_.empty() || !postponed_events_.empty())
        return true;
    return frame_due_ms_ == 0 || (frame_due_ms_ != no_frame_due && platform_->now_ms() >= frame_due_ms_);
}

std::optional<std::uint64_t> wixel_interface::time_to_frame_ms() const
{
    if (frame_wanted())
        return 0;
    if (frame_due_ms_ == no_frame_due)
        return std::nullopt;
    // Not wanted yet: due later than now.
    return frame_due_ms_ - platform_->now_ms();
}

}  // namespace kelo::wixel
