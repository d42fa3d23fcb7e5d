#include "kelo/process_end.h"

#include "kelo/log_manager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

std::atomic<bool> process_ending{false};
thread_local bool ending_on_this_thread = false;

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
    // While the process ends on another thread, this waits for that end:
    // the task may still use what its owner is about to release.
    std::lock_guard<std::mutex> guard(list.lock);
    for (auto task = list.tasks.begin(); task != list.tasks.end(); ++task)
        if (task->first == id_) {
            list.tasks.erase(task);
            return;
        }
}

void end_process_now(int exit_code)
{
    if (process_ending.exchange(true)) {
        if (ending_on_this_thread)
            std::_Exit(exit_code);
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    ending_on_this_thread = true;
    {
        end_task_list& list = end_tasks();
        std::lock_guard<std::mutex> guard(list.lock);
        for (auto task = list.tasks.rbegin(); task != list.tasks.rend(); ++task)
            task->second(exit_code);
    }
    if (log_manager* logs = log_manager::instance())
        logs->stop();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

}  // namespace kelo
