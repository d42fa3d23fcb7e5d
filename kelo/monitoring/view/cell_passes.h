#pragma once

#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/view/cell_format.h"
#include "kelo/monitoring/view/view_data.h"

namespace kelo::monitoring {

// Where the cell passes write: the rows of the hierarchy list. The view's
// list answers it; tests fake it.
class row_cells_sink {
public:
    virtual ~row_cells_sink() = default;
    // The entry has a row with statistic cells (a profiler row).
    virtual bool has_cells(const hierarchy_node& node) const = 0;
    virtual void set_cells(hierarchy_node& node, const row_cells& cells) = 0;
};

// The live pass: the cells of every shown, active profiler of the stored
// frames; while `recorder` records, one data line per written row and one
// frame per pass that wrote a row. The stored frames are dropped. Takes the
// data lock.
void update_live_cells(view_data& data, profiler_recorder* recorder, row_cells_sink& rows,
                       const cell_scale& scale = {});
// The recorded pass: every row with cells shows the current recorded frame,
// "..." where the frame lacks its profiler; inactive rows too. Takes the
// data lock.
void update_recorded_cells(const view_data& data, row_cells_sink& rows, const cell_scale& scale = {});

}  // namespace kelo::monitoring
