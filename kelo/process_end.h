#pragma once

#include <chrono>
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
    // While the process ends on another thread through end_process_now,
    // this never returns: the owner's own end must not run beside that end,
    // which ends the process.
    ~end_task();
    end_task(const end_task&) = delete;
    end_task& operator=(const end_task&) = delete;

private:
    std::uint64_t id_ = 0;
};

// The longest an end through end_process_now takes: should its tasks or
// the log hang, the process ends anyway with its code, the log saying so
// when it still can.
inline constexpr std::chrono::seconds end_bound{3};

// Ends the process at once with the code: the end tasks run on this thread,
// newest first, the log writes what is pending, and the process ends
// without destructors or exit handlers, which could call what is gone.
// Only the first call ends it. Another thread's call meanwhile waits for
// that end; a call from an end task ends the process at once.
[[noreturn]] void end_process_now(int exit_code);

// Claims the end for the caller's ordered end (the destructors that follow
// its end tasks): an end begun on another thread first ends the process,
// and this never returns. A later end_process_now on another thread waits
// for this one; on this thread it ends the process at once.
void begin_ordered_end();

// True on the thread that ends the process, either way: a fault there is a
// fault of the end itself. Async-signal-safe.
bool this_thread_ends_the_process();

}  // namespace kelo
