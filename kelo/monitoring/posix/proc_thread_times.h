#pragma once

#include "kelo/monitoring/thread_times.h"

#include <string>
#include <string_view>

namespace kelo::monitoring {

// Reads "<folder>/<tid>/stat" for every numeric entry of a task folder,
// "/proc/self/task" for this process.
class proc_thread_times : public thread_times_source {
public:
    proc_thread_times();
    proc_thread_times(std::string task_folder, long ticks_per_second);

    result read(std::vector<thread_times>& out) override;

private:
    std::string task_folder_;
    long ticks_per_second_ = 100;
};

// One thread's "stat" text: its id, priority, and user plus system time
// converted from clock ticks to 100 ns units. False when the text is not
// such a line.
bool parse_thread_stat(std::string_view text, long ticks_per_second, thread_times& out);

}  // namespace kelo::monitoring
