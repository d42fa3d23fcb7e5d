#pragma once

#include <cstdint>
#include <functional>

namespace kelo {

// Work that must be done however the process ends, also when it cannot end
// in order. With its display lost, the window system and GL may not be
// called again, and the destructors that would do this work call them.
// Whoever owns such work (a recording to close, a file to write, a last
// log line) keeps an end_task for as long as its own end would do it.
// A task may not make or end an end_task.
class end_task {
public:
    explicit end_task(std::function<void(int exit_code)> work);
    ~end_task();
    end_task(const end_task&) = delete;
    end_task& operator=(const end_task&) = delete;

private:
    std::uint64_t id_ = 0;
};

// Ends the process at once with the code: the end tasks run on this thread,
// newest first, the log writes what is pending, and the process ends
// without destructors or exit handlers, which could call what is gone.
// Only the first call ends it. Another thread's call meanwhile waits for
// that end; a call from an end task ends the process at once.
[[noreturn]] void end_process_now(int exit_code);

}  // namespace kelo
