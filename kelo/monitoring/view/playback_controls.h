#pragma once

#include "kelo/monitoring/view/view_data.h"

#include <cstdint>

namespace kelo::wixel {
class container;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// The frame slider's range while nothing is loaded: an empty range would
// show a full bar, so this one shows none at value 0.
constexpr double idle_slider_max = 100.0;

// What the control bar shows: the playback controls during playback, the
// live ones otherwise, and the frame slider's range and position.
struct playback_controls {
    bool playing = false;
    double slider_min = 0.0;
    // The last frame during playback (0 without a header); idle_slider_max
    // otherwise.
    double slider_max = idle_slider_max;
    // The shown frame, within the range.
    double slider_value = 0.0;
};

// Takes the data lock.
playback_controls make_playback_controls(const view_data& data);

// The frame slider (type 4) inside `widget` takes the range and the value,
// without an event. Nothing when it is missing.
void apply_frame_slider(wixel::container& widget, std::int32_t slider_id, const playback_controls& state);

}  // namespace kelo::monitoring
