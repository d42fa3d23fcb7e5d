#pragma once

#include "kelo/monitoring/view/view_data.h"

#include <cstdint>

namespace kelo::wixel {
class container;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// What the control bar shows: the playback controls during playback, the
// live ones otherwise, and the frame slider's range and position.
struct playback_controls {
    bool playing = false;
    double slider_min = 0.0;
    // The last frame; 0 without a header.
    double slider_max = 0.0;
    // The shown frame, within the range.
    double slider_value = 0.0;
};

// Takes the data lock.
playback_controls make_playback_controls(const view_data& data);

// The frame slider (type 4) inside `widget` takes the range and the value,
// without an event. Nothing when it is missing.
void apply_frame_slider(wixel::container& widget, std::int32_t slider_id, const playback_controls& state);

}  // namespace kelo::monitoring
