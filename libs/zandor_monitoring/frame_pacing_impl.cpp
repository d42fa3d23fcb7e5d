/*
 * Each tick gets one draw decision; with no earlier draw, or a clock behind it, the rest counts as
 * over.
 */
#include "libs/zandor_monitoring/frame_pacing.h"

namespace kelo {

bool frame_pacing::should_draw(std::uint64_t now_ms, bool asked)
{
    const bool rest_over = !last_draw_ms_ || now_ms < *last_draw_ms_ || now_ms - *last_draw_ms_ >= rest_interval_ms;
    if (!asked && !settling_ && !rest_over)
        return false;
    settling_ = asked;
    last_draw_ms_ = now_ms;
    return true;
}

}  // namespace kelo
