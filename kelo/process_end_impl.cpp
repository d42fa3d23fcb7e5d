#include "kelo/process_end.h"

#include "kelo/log_manager.h"
#include "kelo/log_stream.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kelo {

namespace {

struct end_task_list {
    std::mutex lock;
    std::vector<std::pair<std::uint64_t, std::function<void(int)>>> tasks;
    std::uint64_t next_id = 1;
};

end_task_list& end_tasks()
{
    // Never destroyed: the process may end while static destructors run.
    static end_task_list* list = new end_task_list;
    return *list;
}

enum end_kind : int { not_ending, ending_now, ending_in_order };

std::atomic<int> process_ending{not_ending};
// The thread that ends the process, either way; 0 before.
std::atomic<pid_t> ending_thread{0};
thread_local bool ending_on_this_thread = false;

pid_t kernel_thread_id()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

[[noreturn]] void wait_for_the_end()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void stop_logs_and_exit(int exit_code)
{
    if (log_manager* logs = log_manager::instance())
        logs->stop();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

// Ends the process with the code once end_bound has passed. The line and the
// log's stop get one second of their own: the hang may be the log's.
void end_anyway_after_the_bound(int exit_code)
{
    try {
        std::thread([exit_code] {
            std::this_thread::sleep_for(end_bound);
            std::thread([exit_code] {
                ERROR << "the end did not finish within " << end_bound.count()
                      << " s: the process ends without the rest of it, with exit code " << exit_code;
                stop_logs_and_exit(exit_code);
            }).detach();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::_Exit(exit_code);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the end goes on unbounded.
    }
}

}  // namespace

end_task::end_task(std::function<void(int exit_code)> work)
{
    end_task_list& list = end_tasks();
    std::lock_guard<std::mutex> guard(list.lock);
    id_ = list.next_id++;
    list.tasks.emplace_back(id_, std::move(work));
}

end_task::~end_task()
{
    end_task_list& list = end_tasks();
    // While the process ends on another thread, the tasks run under the
    // lock: the task may still use what its owner is about to release.
    std::unique_lock<std::mutex> guard(list.lock);
    if (process_ending.load() == ending_now && !ending_on_this_thread) {
        guard.unlock();
        wait_for_the_end();
    }
    for (auto task = list.tasks.begin(); task != list.tasks.end(); ++task)
        if (task->first == id_) {
            list.tasks.erase(task);
            return;
        }
}

void end_process_now(int exit_code)
{
    int before = not_ending;
    if (!process_ending.compare_exchange_strong(before, ending_now)) {
        // A task's own end, or the display lost in this thread's ordered end.
        if (ending_on_this_thread) {
            if (before == ending_in_order)
                stop_logs_and_exit(exit_code);
            std::_Exit(exit_code);
        }
        // The end under way ends the process.
        wait_for_the_end();
    }
    ending_on_this_thread = true;
    ending_thread.store(kernel_thread_id());
    end_anyway_after_the_bound(exit_code);
    {
        end_task_list& list = end_tasks();
        std::lock_guard<std::mutex> guard(list.lock);
        for (auto task = list.tasks.rbegin(); task != list.tasks.rend(); ++task)
            task->second(exit_code);
    }
    stop_logs_and_exit(exit_code);
}

void begin_ordered_end()
{
    int before = not_ending;
    if (process_ending.compare_exchange_strong(before, ending_in_order) || ending_on_this_thread) {
        ending_on_this_thread = true;
        ending_thread.store(kernel_thread_id());
        return;
    }
    wait_for_the_end();
}

bool this_thread_ends_the_process()
{
    const pid_t ending = ending_thread.load();
    return ending != 0 && ending == kernel_thread_id();
}

}  // namespace kelo
