#pragma once

#include "kelo/threading/semaphore.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace kelo::threading {

// A long-lived body run on a thread of its own.
class thread_interface {
public:
    explicit thread_interface(std::string name) : name_(std::move(name)) {}
    virtual ~thread_interface() = default;

    virtual void start(void* argument) = 0;
    virtual void wait() = 0;
    virtual bool release() = 0;
    virtual void setup() = 0;
    virtual void execute(void* argument) = 0;
    virtual void run(void* argument) = 0;

    const std::string& get_name() const { return name_; }
    // The system's id of the running thread; 0 before the first start.
    std::uint32_t get_thread_id() const { return thread_id_.load(std::memory_order_acquire); }
    bool is_running() const { return running_.load(std::memory_order_acquire); }

protected:
    std::atomic<std::uint32_t> thread_id_{0};
    std::string name_;
    void* argument_ = nullptr;
    std::atomic<bool> running_{false};
};

// A guarded thread: setup() then execute() run on the new thread, between
// DEBUG lines " started." and " finished." (module "thread"). An exception
// that escapes them is logged as an ERROR, shown in a message box (never
// blocking a process without a display) and, when it is not a standard
// exception, written to the system log; the thread then ends in order.
//
// A derived class stops its body and calls release() in its own destructor:
// the body calls its virtual functions, which must not outlive it.
class thread : public thread_interface {
public:
    explicit thread(std::string name);
    ~thread() override;

    // Waits for a previous run to end (release), then runs the body anew.
    void start(void* argument) override;
    // Waits until the body has ended.
    void wait() override;
    // Waits until the body has ended and forgets the thread; false when no
    // thread was started since the last release.
    bool release() override;
    // The guarded body; runs on the new thread.
    void run(void* argument) override;

private:
    static void entry_point(thread* self);

    std::thread thread_handle_;
    bool has_thread_ = false;
    semaphore completion_{0};
};

}  // namespace kelo::threading
