#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kelo::monitoring {

// The CPU time one thread of this process has used so far.
struct thread_times {
    std::uint32_t thread_id = 0;
    // The scheduler's priority of the thread, as the system states it.
    std::int32_t priority = 0;
    // Kernel plus user time, in 100 ns units.
    std::uint64_t cpu_time = 0;
};

// Lists the threads of this process with their CPU times.
class thread_times_source {
public:
    enum class result {
        ok,
        // The system's list of threads cannot be read.
        no_list,
        // The list names no thread that can be read.
        no_first_thread,
    };

    virtual ~thread_times_source() = default;
    // Replaces `out` with the threads alive now; a thread that ends while
    // it is read is left out.
    virtual result read(std::vector<thread_times>& out) = 0;
};

// The system's source for the threads of this process.
std::unique_ptr<thread_times_source> make_process_thread_times_source();

}  // namespace kelo::monitoring
