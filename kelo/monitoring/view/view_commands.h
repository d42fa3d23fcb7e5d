#pragma once

#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/view_core.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelo::monitoring {

class profiler_recorder;

// The statistic columns the plot can show: their names in the column menu
// and the short labels that title it.
inline constexpr std::array<const char*, 9> plot_column_names{
    "Call/Sec", "CPU Min", "CPU Avg", "CPU Max", "CPU Usage", "GPU Min", "GPU Avg", "GPU Max", "GPU Usage"};
inline constexpr std::array<const char*, 9> plot_column_labels{
    "Calls/Sec", "Min", "Avg", "Max", "%", "Min", "Avg", "Max", "%"};

// ---- Playback steps: each does nothing (false) without a loaded recording ----

// Moves the shown frame by `step`, kept within the recording, and shows it:
// its cells, and the plot's cursor, scrolled into view when the frame changed.
bool step_frame(view_core& view, hierarchy_list_port& list, std::int32_t step);
// The frame a slider value names: rounded half away from zero, kept within
// 0 to `last`; a value that is not a number names frame 0.
std::int32_t slider_frame(double value, std::int32_t last);
// Shows the frame the slider names as step_frame does; the slider is not
// touched here.
bool go_to_frame(view_core& view, hierarchy_list_port& list, double slider_value);

// ---- Plot range ----

// Chooses the plotted column with its range (up to 1000 for the calls, 50
// for the CPU average, else 100) and asks for the curves and the scale.
// False for a column that does not exist.
bool preset_plot_column(plot_view& plots, std::int32_t column);

enum class max_change { changed, unchanged, refused };
// The maximum typed into the scale: the text's number as a float. Refused
// (nothing changes) when it is not a finite number above the minimum; the
// same when it is within 0.001 of the maximum already.
max_change set_max_from_text(plot_view& plots, const std::string& text);

// ---- Recording ----

// What the record toggle shows after a command: its value and look follow
// `recording`; a message, when there is one, goes to the information box.
struct record_outcome {
    bool recording = false;
    std::string message;
};

inline constexpr const char* record_needs_profiling_text =
    "Profiling is off: switch \"Enable\" on to record.";
inline constexpr const char* record_start_failed_text =
    "The recording could not be started: no new file can be made in the records folder.";
inline constexpr const char* record_empty_removed_text =
    "The recording held no frame and was removed.";
inline constexpr const char* record_write_failed_text =
    "The recording could not be written completely.";

// The record toggle clicked: starts a recording when it is wanted and
// profiling is on, else stops a running one.
record_outcome toggle_recording(profiler_recorder& recorder, bool profiling_on, bool wanted);
// Stops a running recording: every way a recording ends comes here. A
// recording of no frame cannot be opened, so its two files are removed, the
// log names them and the outcome says so. Nothing (and no message) when
// none runs.
record_outcome stop_recording(profiler_recorder& recorder);

}  // namespace kelo::monitoring
