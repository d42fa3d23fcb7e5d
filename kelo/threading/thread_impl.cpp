/*
 * Runs a body on its own thread and tracks its end through a semaphore. start() launches
 * entry_point, which records the thread id and calls run(); run() gives completion_ one count when
 * the body ends, and release() or the destructor takes that count and joins. Each run's count is
 * thus consumed before the next run starts.
 */
#include "kelo/threading/thread.h"

#include "kelo/date_time.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_manager.h"
#include "kelo/outside_text.h"
#include "kelo/system/event_log.h"
#include "kelo/system/message_box.h"
#include "kelo/system/platform.h"

#include <exception>
#include <system_error>

namespace kelo::threading {

namespace {

constexpr const char* software_name = "QOR software";

// Without a log manager the line is dropped silently.
void log_thread(const std::string& text, log_level level)
{
    if (log_manager* manager = log_manager::instance())
        manager->log(text, level, "thread", date_time::now(), std::string());
}

}  // namespace

thread::thread(std::string name) : thread_interface(std::move(name)) {}

thread::~thread()
{
    if (has_thread_) {
        completion_.wait();
        running_.store(false, std::memory_order_release);
        if (thread_handle_.joinable())
            thread_handle_.join();
    }
}

void thread::start(void* argument)
{
    release();
    // Set before the thread is created, because entry_point reads argument_ on the new thread.
    argument_ = argument;
    running_.store(true, std::memory_order_release);
    try {
        thread_handle_ = std::thread(&thread::entry_point, this);
        has_thread_ = true;
    } catch (const std::system_error&) {
        has_thread_ = false;
        running_.store(false, std::memory_order_release);
    }
    KELO_ASSERT(has_thread_ && thread_handle_.joinable());
}

// Only joins: has_thread_ and the completion count stay, so a later release() still returns true
// without blocking.
void thread::wait()
{
    if (has_thread_ && thread_handle_.joinable())
        thread_handle_.join();
}

bool thread::release()
{
    if (!has_thread_)
        return false;
    // Takes the count that run() left; otherwise the next run would look finished at once.
    completion_.wait();
    running_.store(false, std::memory_order_release);
    if (thread_handle_.joinable())
        thread_handle_.join();
    has_thread_ = false;
    return true;
}

void thread::entry_point(thread* self)
{
    self->thread_id_.store(platform::get_thread_id(), std::memory_order_release);
    self->run(self->argument_);
}

void thread::run(void* argument)
{
    try {
        log_thread(name_ + " started.", log_level::debug);
        // If setup() throws, execute() and the "finished" line are skipped and control goes to a
        // handler below.
        setup();
        execute(argument);
        log_thread(name_ + " finished.", log_level::debug);
    } catch (const std::exception& e) {
        // Whatever threw wrote the text; a file system error names its paths.
        const std::string text = "QOR Software just generated a " + exception_text(e).quoted() +
                                 " exception in thread \"" + name_ + "\"\nThis thread is now stopped";
        log_thread(text, log_level::error);
        platform::show_message_box(software_name, text);
    } catch (...) {
        const std::string text = std::string(software_name) + " just generated an uncatched exception in thread \"" +
                                 name_ + "\"\nThis thread is now stopped";
        log_thread(text, log_level::error);
        platform::write_to_event_log(software_name, text, platform::event_type::information_default);
        platform::show_message_box(software_name, text);
    }
    // Reached after a normal end and after a handled exception alike, since release() and the
    // destructor wait for this count.
    completion_.release();
}

}  // namespace kelo::threading
