#include "kelo/singleton.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kelo::detail {
namespace {

struct entry {
    void (*destroy)();
    bool last;
};

struct registry {
    std::mutex mutex;
    std::vector<entry> entries;
    std::atomic<bool> closed{false};
};

// Never destroyed: singletons may be created or destroyed during static
// destruction of other objects, and the registry must still be there.
registry& get_registry()
{
    static registry* r = new registry();
    return *r;
}

}  // namespace

void register_singleton(void (*destroy)(), bool destroy_last)
{
    registry& r = get_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries.push_back({destroy, destroy_last});
}

void unregister_singleton(void (*destroy)())
{
    registry& r = get_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.entries, [destroy](const entry& e) { return e.destroy == destroy; });
}

bool singletons_closed()
{
    return get_registry().closed.load(std::memory_order_acquire);
}

}  // namespace kelo::detail

namespace kelo {

namespace {

// Takes the newest singleton of the given group off the list, or null.
void (*take_newest(bool last))()
{
    detail::registry& r = detail::get_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it) {
        if (it->last == last) {
            auto destroy = it->destroy;
            r.entries.erase(std::next(it).base());
            return destroy;
        }
    }
    return nullptr;
}

}  // namespace

void destroy_singletons()
{
    detail::get_registry().closed.store(true, std::memory_order_release);
    // Destructors may log, and logging must find the log manager alive.
    while (auto destroy = take_newest(false))
        destroy();
    while (auto destroy = take_newest(true))
        destroy();
}

}  // namespace kelo
