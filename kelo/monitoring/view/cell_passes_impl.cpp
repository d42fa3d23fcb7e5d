/*
 * Writes profiler statistics into the rows of the hierarchy list, holding the data lock for the
 * whole pass. The live pass walks the stored frames, looks each profiler up by host and id, and
 * hands it to the recorder once its row is written. The recorded pass goes the other way, from the
 * entries to the current frame, so that rows without a recorded line are set as well.
 */
#include "kelo/monitoring/view/cell_passes.h"

#include <mutex>

namespace kelo::monitoring {

void update_live_cells(view_data& data, profiler_recorder* recorder, row_cells_sink& rows, const cell_scale& scale)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    const bool recording = recorder && recorder->is_recording();
    bool recorded = false;
    for (const auto& [host, frame] : data.live_frames) {
        const auto nodes = data.hosts.find(host);
        if (nodes == data.hosts.end())
            continue;
        for (const auto& timed : frame) {
            if (!timed)
                continue;
            const auto found = nodes->second.find(timed->get_id());
            if (found == nodes->second.end())
                continue;
            hierarchy_node& node = *found->second;
            // A row skipped here is not recorded either, so a recording holds just what the rows
            // were given.
            if (node.row_state == hierarchy_node::row_remove || node.row_state == hierarchy_node::row_rebuild ||
                !node.active || !rows.has_cells(node))
                continue;
            rows.set_cells(node, make_row_cells(*timed, scale));
            if (recording) {
                // Lock order: the recorder's mutex is taken inside the data lock.
                std::lock_guard<std::recursive_mutex> recorder_guard(recorder->get_mutex());
                recorder->record(node, *timed);
                recorded = true;
            }
        }
    }
    // A refresh that shows no value (a search, a filter) is no frame.
    if (recorded)
        recorder->end_frame();
    // Values of unknown hosts and of skipped rows go too; they are not kept for a later pass.
    data.live_frames.clear();
}

void update_recorded_cells(const view_data& data, row_cells_sink& rows, const cell_scale& scale)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    // Without a current frame the rows keep the cells they have.
    const recording_frame* frame = data.current_frame();
    if (!frame)
        return;
    const row_cells missing = make_missing_cells();
    data.for_each_node([&](hierarchy_node& node) {
        // Rows marked row_rebuild are written here, unlike in the live pass: a rebuild during
        // playback asks for the recorded cells in the same update.
        if (node.row_state == hierarchy_node::row_remove || !rows.has_cells(node))
            return;
        if (const recorded_profiler* line = frame->find(node.id))
            rows.set_cells(node, make_row_cells(line->to_profiler(), scale));
        else
            rows.set_cells(node, missing);
    });
}

}  // namespace kelo::monitoring
