/*
 * Carries out the view's playback, plot-range and recording commands. The playback commands take
 * the view lock, then the data lock inside it; they release the data lock before on_playback_frame
 * brings the cells and plots to the frame. The plot commands change the plot model and leave
 * request flags for a later pass. Both recording commands work on the recorder, and
 * toggle_recording ends a recording through stop_recording, whose outcome carries the text for the
 * user.
 */
#include "kelo/monitoring/view/view_commands.h"

#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/outside_text.h"
#include "kelo/string_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <locale>
#include <mutex>
#include <sstream>
#include <system_error>

namespace kelo::monitoring {

namespace {

std::int32_t last_frame(const view_data& data)
{
    // go_to_frame calls this with the lock already held, which works only because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    if (!data.header || data.header->frame_count_ <= 0)
        return 0;
    // The frame index is 32 bits wide, so a larger count is capped before the cast.
    return static_cast<std::int32_t>(std::min<std::int64_t>(data.header->frame_count_ - 1, INT32_MAX));
}

// The number a text starts with, as the C library reads it in the C locale.
std::optional<double> leading_double(const std::string& text)
{
    std::istringstream in(text);
    // In the global locale a comma could be the decimal sign; the classic one reads "2.5" alike
    // everywhere.
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

}  // namespace

bool step_frame(view_core& view, hierarchy_list_port& list, std::int32_t step)
{
    // Held to the end: load_recording and close_recording take the same lock, so the recording
    // cannot be swapped while the data lock is released below.
    std::lock_guard<std::recursive_mutex> guard(view.get_view_lock());
    view_data& data = view.get_data();
    std::int32_t before = 0;
    {
        std::lock_guard<std::recursive_mutex> data_guard(data.lock);
        if (!data.is_playing())
            return false;
        before = *data.frame_index;
    }
    // The step is clamped, so at the last frame a step of 1 returns the old index and counts as no
    // change.
    const bool changed = step_playback(data, step) != before;
    view.request_dirty(view_core::dirty_playback);
    on_playback_frame(data, view.get_plots(), list);
    // Only a new frame moves the plot: else it stays where the user scrolled it.
    if (changed)
        view.get_plots().request(plot_view::flag_show_cursor);
    return true;
}

std::int32_t slider_frame(double value, std::int32_t last)
{
    // NaN fails every comparison and would reach the cast below, so it is caught by name.
    if (std::isnan(value) || value <= 0.0)
        return 0;
    // With `last` 10, 2.5 gives 3, 0.4 gives 0 and 99 gives 10.
    const double rounded = std::round(value);
    // Compared as doubles before the cast: infinity or a huge value ends at `last` and never
    // overflows the integer. A negative `last` gives 0.
    if (rounded >= static_cast<double>(last))
        return std::max(last, 0);
    return static_cast<std::int32_t>(rounded);
}

bool go_to_frame(view_core& view, hierarchy_list_port& list, double slider_value)
{
    std::lock_guard<std::recursive_mutex> guard(view.get_view_lock());
    view_data& data = view.get_data();
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> data_guard(data.lock);
        if (!data.is_playing())
            return false;
        const std::int32_t frame = slider_frame(slider_value, last_frame(data));
        changed = frame != *data.frame_index;
        *data.frame_index = frame;
    }
    on_playback_frame(data, view.get_plots(), list);
    // A click on the slider sends its value again: the same frame keeps the scroll.
    if (changed)
        view.get_plots().request(plot_view::flag_show_cursor);
    return true;
}

bool preset_plot_column(plot_view& plots, std::int32_t column)
{
    // Checked before the plot is touched, so a bad index leaves column and range as they were.
    if (column < 0 || column >= plot_view::column_count)
        return false;
    plots.set_column(column);
    plots.request(plot_view::flag_curves | plot_view::flag_scale);
    return true;
}

max_change set_max_from_text(plot_view& plots, const std::string& text)
{
    const std::optional<double> typed = leading_double(text);
    if (!typed || !std::isfinite(*typed))
        return max_change::refused;
    const float as_float = static_cast<float>(*typed);
    // Finiteness is tested again after narrowing: 1e39 is a finite double but too large for a
    // float. A value equal to the minimum is refused too, as it would leave a range of no height.
    if (!std::isfinite(as_float) || static_cast<double>(as_float) <= plots.get_y_min())
        return max_change::refused;
    const double wanted = static_cast<double>(as_float);
    // With a maximum of 100, typing 100.0005 changes nothing and asks for no redraw.
    if (std::fabs(wanted - plots.get_y_max()) <= 0.001)
        return max_change::unchanged;
    plots.set_range(plots.get_y_min(), wanted);
    plots.request(plot_view::flag_curves | plot_view::flag_scale);
    return max_change::changed;
}

record_outcome stop_recording(profiler_recorder& recorder)
{
    // Held over the stop and the removal, so no other holder of this mutex can come between them
    // while the paths are used.
    std::lock_guard<std::recursive_mutex> guard(recorder.get_mutex());
    record_outcome outcome;
    if (!recorder.is_recording())
        return outcome;
    const bool written = recorder.stop_recording();
    const recording_session* session = recorder.get_session();
    // An empty recording is dealt with before a failed write: its files go anyway, so only the
    // removal is told.
    if (session != nullptr && session->header.frame_count_ <= 0) {
        // With an error code a failed removal does not throw; this also runs from the view_core
        // destructor, where an exception would end the program.
        std::error_code ignored;
        std::filesystem::remove(recorder.get_data_path(), ignored);
        std::filesystem::remove(recorder.get_header_path(), ignored);
        outcome.message = record_empty_removed_text;
        // Said here too: when the program ends no box can say it.
        const std::string name = string_utils::remove_extension(recorder.get_header_path());
        INFO << "Profiler: The recording " << outside_path(name) << " held no frame and was removed.";
    } else if (!written) {
        outcome.message = record_write_failed_text;
    }
    return outcome;
}

record_outcome toggle_recording(profiler_recorder& recorder, bool profiling_on, bool wanted)
{
    if (!wanted)
        return stop_recording(recorder);
    if (!profiling_on) {
        // Switching on without profiling still ends a running recording. What the stop has to say,
        // such as a removed empty recording, goes before the hint about profiling.
        record_outcome outcome = stop_recording(recorder);
        if (outcome.message.empty())
            outcome.message = record_needs_profiling_text;
        return outcome;
    }
    // Already recording: the running one goes on and no second one is started.
    if (recorder.is_recording())
        return {true, ""};
    if (!recorder.start_recording())
        return {false, record_start_failed_text};
    return {true, ""};
}

}  // namespace kelo::monitoring
