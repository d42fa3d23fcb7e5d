#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace kelo {

namespace detail {
// Process-wide list of created singletons, so that shutdown can destroy them
// in reverse order of creation with the log manager last.
void register_singleton(void (*destroy)(), bool destroy_last);
void unregister_singleton(void (*destroy)());
bool singletons_closed();
}  // namespace detail

// Destroys every singleton still alive, newest first, the log manager last.
// After this call no singleton is created again: instance() returns null.
// main calls it once, after its own ordered shutdown; the test runner too.
void destroy_singletons();

// Opt-in trait: a singleton that must outlive all others (the log manager).
template <class T>
struct singleton_destroy_last {
    static constexpr bool value = false;
};

// One process-wide T, built on first use from whichever thread asks first.
// After creation instance() takes no lock. A call of instance() made by T's
// own constructor (directly or through a failing check that logs) returns
// null instead of building a second T.
template <class T>
class singleton {
public:
    static T* instance();
    static void destroy_instance();

protected:
    singleton() = default;
    ~singleton() = default;

private:
    static inline std::recursive_mutex mutex_;
    static inline std::atomic<T*> instance_{nullptr};
    static inline std::atomic<bool> created_{false};
    static inline std::atomic<bool> constructing_{false};
};

template <class T>
T* singleton<T>::instance()
{
    if (created_.load(std::memory_order_acquire))
        return instance_.load(std::memory_order_relaxed);

    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (T* existing = instance_.load(std::memory_order_relaxed))
        return existing;
    // Same thread re-entering through T's constructor: no second instance.
    if (constructing_.load(std::memory_order_relaxed) || detail::singletons_closed())
        return nullptr;

    constructing_.store(true, std::memory_order_relaxed);
    T* created = nullptr;
    try {
        created = new T();
    } catch (...) {
        constructing_.store(false, std::memory_order_relaxed);
        throw;
    }
    constructing_.store(false, std::memory_order_relaxed);
    instance_.store(created, std::memory_order_relaxed);
    created_.store(true, std::memory_order_release);
    detail::register_singleton(&singleton<T>::destroy_instance, singleton_destroy_last<T>::value);
    return created;
}

template <class T>
void singleton<T>::destroy_instance()
{
    T* doomed = instance_.load(std::memory_order_relaxed);
    if (!doomed)
        return;
    detail::unregister_singleton(&singleton<T>::destroy_instance);
    created_.store(false, std::memory_order_release);
    instance_.store(nullptr, std::memory_order_relaxed);
    delete doomed;
}

}  // namespace kelo
