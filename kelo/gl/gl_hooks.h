#pragma once

#include "kelo/singleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace kelo::gl {

// Callbacks attached to numbered moments of a GL context's life, so that
// frame-bound work (GPU timing) runs around buffer swaps.
class gl_hooks : public singleton<gl_hooks> {
public:
    using hook = std::function<void(std::uint32_t event)>;

    // The events contexts trigger.
    static constexpr std::uint32_t event_before_swap = 2;       // queued commands ran, buffers not yet swapped
    static constexpr std::uint32_t event_after_swap = 3;        // right after the swap
    static constexpr std::uint32_t event_after_swap_late = 4;   // right after event 3
    static constexpr std::uint32_t event_context_destroy = 5;   // context current, its data not yet released

    // Registers a hook; ids start at 1 and are never reused. A hook added
    // while a trigger runs is reported and joins when the trigger ends.
    std::uint64_t add_hook(std::uint32_t event, hook function);

    // Unregisters a hook; false for 0 or an unknown id. During a trigger the
    // removal takes effect when the trigger ends.
    bool remove_hook(std::uint64_t id);

    // Calls the hooks of the event, in the order they were added. A trigger
    // from inside a hook is reported and does nothing.
    void trigger(std::uint32_t event);

private:
    friend class singleton<gl_hooks>;
    gl_hooks() = default;
    ~gl_hooks() = default;

    struct pending_hook {
        std::uint32_t event = 0;
        std::uint64_t id = 0;
        hook function;
    };

    void apply_pending();

    std::recursive_mutex mutex_;
    // Ordered by id: hooks run in the order they were added.
    std::unordered_map<std::uint32_t, std::map<std::uint64_t, hook>> hooks_;
    std::uint64_t last_hook_id_ = 0;
    bool inside_trigger_ = false;
    std::unordered_map<std::uint32_t, std::set<std::uint64_t>> pending_removals_;
    std::vector<pending_hook> pending_additions_;
};

}  // namespace kelo::gl
