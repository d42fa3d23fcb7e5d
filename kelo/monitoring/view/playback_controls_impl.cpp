/*
 * Turns the playback state into plain numbers for the control bar and writes them to the frame
 * slider. The data lock is held only while the numbers are read, so the items are changed without
 * it.
 */
#include "kelo/monitoring/view/playback_controls.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/slider.h"

#include <algorithm>
#include <mutex>

namespace kelo::monitoring {

playback_controls make_playback_controls(const view_data& data)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    playback_controls state;
    state.playing = data.is_playing();
    if (!state.playing)
        return state;
    // Without a header the range is 0 to 0 and the clamp below gives 0. With 250 frames it is 0 to
    // 249, and a frame index of 300 shows as 249.
    state.slider_max = 0.0;
    if (data.header)
        state.slider_max = static_cast<double>(std::max<std::int64_t>(data.header->frame_count_ - 1, 0));
    state.slider_value = std::clamp(static_cast<double>(*data.frame_index), state.slider_min, state.slider_max);
    return state;
}

void apply_frame_slider(wixel::container& widget, std::int32_t slider_id, const playback_controls& state)
{
    wixel::item* found = widget.get_item(slider_id, wixel::item_type::slider);
    if (auto* frames = dynamic_cast<wixel::slider*>(found)) {
        frames->set_min_value(state.slider_min);
        frames->set_max_value(state.slider_max);
        frames->set_value_field(state.slider_value);
        frames->update_value_text();
    } else if (found) {
        widget.set_slider_value(slider_id, state.slider_value, false);
    }
}

}  // namespace kelo::monitoring
