/*
 * Works out the size of a window under a resize drag and the place a moved window ends at, from
 * plain numbers alone. Nothing is kept between calls, so the functions need no order. Positions
 * are computed in 64 bits, so that sums of 32-bit coordinates and sizes can't overflow, and are
 * narrowed at the end. Snapping gathers candidate corrections for each axis separately and applies
 * the smallest.
 */
#include "kelo/gl/ui/wixel/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelo::wixel {

namespace {

// Rounds toward zero. Converting a double an int32 can't hold is undefined, so the caller limits
// the value first.
std::int32_t truncated(double value)
{
    return static_cast<std::int32_t>(std::trunc(value));
}

// The best correction so far on one axis.
struct correction {
    // Signed overshoot past the edge to snap to; it is subtracted from the position.
    std::int64_t value;

    void offer(std::int64_t candidate)
    {
        // Strict, so the first of two equally close candidates stays: after 3, an offer of -3
        // changes nothing.
        if (std::llabs(candidate) < std::llabs(value))
            value = candidate;
    }
};

bool strictly_between(std::int64_t low, std::int64_t v, std::int64_t high)
{
    return low < v && v < high;
}

}  // namespace

extent resize_drag_size(const extent& base, const extent& current, std::int32_t corner, const point& d,
                        bool keep_ratio)
{
    extent next = base;
    // A left or top corner grows the window when the pointer moves in the negative direction: at
    // bottom_left, 200x100 with d (-30, 10) becomes 230x110. An unknown corner leaves the base
    // size.
    switch (corner) {
    case resize_corner::bottom_right: next = {base.width + d.x, base.height + d.y}; break;
    case resize_corner::bottom_left: next = {base.width - d.x, base.height + d.y}; break;
    case resize_corner::top_left: next = {base.width - d.x, base.height - d.y}; break;
    case resize_corner::top_right: next = {base.width + d.x, base.height - d.y}; break;
    default: break;
    }
    // Without area there is no ratio to keep (it would be 0, infinite or NaN).
    if (!keep_ratio || current.width < 1 || current.height < 1)
        return next;
    const double ratio = static_cast<double>(current.height) / current.width;
    // With a 200x100 window at bottom_right, d (40, 10) first gives 240x110; the ratio 0.5 then
    // sets the height to 120. The test is repeated below to choose the side that receives the
    // result, so both must stay the same.
    const double wanted = d.y < d.x ? next.width * ratio : next.height / ratio;
    // Sizes far beyond any screen are cut to what an int holds.
    const double held = std::fmax(std::fmin(wanted, 2147483647.0), -2147483648.0);
    if (d.y < d.x)
        next.height = truncated(held);
    else
        next.width = truncated(held);
    return next;
}

window_hold hold_after(window_change change)
{
    switch (change) {
    case window_change::opened:
    case window_change::window_resized:
    case window_change::f3_pressed: return window_hold::whole;
    case window_change::dragged: return window_hold::title_in_reach;
    }
    // Reached only by a value outside the enumerators.
    return window_hold::whole;
}

point keep_part_in_area(const point& p, const extent& part, std::int32_t least_width, const window_rect& area)
{
    // A negative width counts as 0, since std::clamp on the next line needs ordered bounds.
    const std::int64_t width = std::max<std::int64_t>(part.width, 0);
    const std::int64_t kept = std::clamp<std::int64_t>(least_width, 0, width);
    const std::int64_t left = area.position.x;
    const std::int64_t top = area.position.y;
    const std::int64_t right = left + std::int64_t{area.size.width};
    const std::int64_t bottom = top + std::int64_t{area.size.height};
    // The low bound wins over the high one where the area is too small.
    const auto keep_within = [](std::int64_t v, std::int64_t low, std::int64_t high) {
        // std::clamp won't do here: it is undefined when low exceeds high.
        return std::max(low, std::min(v, high));
    };
    // For a part 300 wide, least_width 64 and an area from 0 to 800, x may run from -236 to 736.
    // With least_width 300 or more it runs from 0 to 500.
    const std::int64_t x = keep_within(p.x, left + kept - width, right - kept);
    const std::int64_t y = keep_within(p.y, top, bottom - part.height);
    const auto held = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
    };
    return {held(x), held(y)};
}

point snap_position(const point& p, const extent& size, const std::vector<window_rect>& others,
                    const snap_frame& frame, std::int32_t distance)
{
    if (distance < 1)
        return p;
    const std::int64_t d = distance;
    const std::int64_t x = p.x;
    const std::int64_t y = p.y;
    const std::int64_t w = size.width;
    const std::int64_t h = size.height;
    // One more than the distance stands for "nothing near"; only smaller corrections replace it.
    correction dx{d + 1};
    correction dy{d + 1};
    for (const window_rect& other : others) {
        const std::int64_t xo = other.position.x;
        const std::int64_t yo = other.position.y;
        const std::int64_t wo = other.size.width;
        const std::int64_t ho = other.size.height;
        // Side edges matter only if the two windows overlap vertically or lie less than d apart
        // there.
        if (yo - d < y + h && y < yo + ho + d) {
            if (strictly_between(xo - d, x, xo + d))
                dx.offer(x - xo);
            if (strictly_between(xo + wo - d, x + w, xo + wo + d))
                dx.offer(x + w - (xo + wo));
            if (strictly_between(xo - d, x + w, xo + d))
                dx.offer(x + w - xo);
            // With d 10, a window at x 207 beside one that ends at 200 offers 7 and lands at 200.
            if (strictly_between(xo + wo - d, x, xo + wo + d))
                dx.offer(x - (xo + wo));
        }
        // Uses the unsnapped x, so the result on one axis doesn't affect the other.
        if (x + w > xo - d && x < xo + wo + d) {
            if (strictly_between(yo + ho - d, y, yo + ho + d))
                dy.offer(y - (yo + ho));
            if (strictly_between(yo - d, y + h, yo + d))
                dy.offer(y + h - yo);
            if (strictly_between(yo - d, y, yo + d))
                dy.offer(y - yo);
            if (strictly_between(yo + ho - d, y + h, yo + ho + d))
                dy.offer(y + h - (yo + ho));
        }
    }
    // Screen edges come after the windows, so a window's edge wins a tie. They need no range test,
    // as offers beyond d can't replace the starting value.
    dx.offer(x);
    dx.offer(x + w - frame.screen.width);
    dy.offer(y);
    // With distance 10 and a top bar of 30, y 27 offers -3 and ends at 30, flush under the bar.
    dy.offer(y - frame.top_bar_height);
    dy.offer(y + h - frame.screen.height);
    dy.offer(y + h - (frame.screen.height - frame.bottom_bar_height));
    point snapped = p;
    if (std::llabs(dx.value) <= d)
        snapped.x = static_cast<std::int32_t>(x - dx.value);
    if (std::llabs(dy.value) <= d)
        snapped.y = static_cast<std::int32_t>(y - dy.value);
    return snapped;
}

std::optional<std::int32_t> screen_bottom_under(const window_rect& window,
                                                const std::vector<std::array<std::int32_t, 4>>& screens)
{
    const std::int64_t left = window.position.x;
    const std::int64_t right = left + window.size.width;
    const std::int64_t top = window.position.y;
    std::optional<std::int32_t> bottom;
    // Starting at 0 with a strict comparison leaves out screens that share no width, and the first
    // listed wins a tie.
    std::int64_t widest = 0;
    for (const auto& [x, y, width, height] : screens) {
        // The bottom edge is exclusive: a top at 1080 belongs to the screen that starts there, not
        // the one ending there.
        if (top < y || top >= std::int64_t{y} + height)
            continue;
        // Zero or negative when the screen lies beside the window. A window from 1800 to 2200
        // shares 120 with a screen ending at 1920 and 280 with one that starts there and reaches
        // past 2200.
        const std::int64_t shared =
            std::min<std::int64_t>(right, std::int64_t{x} + width) - std::max<std::int64_t>(left, x);
        if (shared > widest) {
            widest = shared;
            bottom = static_cast<std::int32_t>(std::int64_t{y} + height);
        }
    }
    return bottom;
}

}  // namespace kelo::wixel
