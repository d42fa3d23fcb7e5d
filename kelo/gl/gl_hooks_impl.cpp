/*
 * Keeps callbacks per event and runs them under one recursive mutex, which is held for the whole
 * walk. Other threads therefore wait until a trigger ends, while a hook may call back into the
 * registry on its own thread. Such calls don't touch the maps being walked: they queue additions
 * and removals, which apply_pending() carries out when the walk is over.
 */
#include "kelo/gl/gl_hooks.h"

#include "kelo/kelo_assert.h"

#include <algorithm>

namespace kelo::gl {

std::uint64_t gl_hooks::add_hook(std::uint32_t event, hook function)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The id is taken before the branch, so a queued hook has its final id at once and can be
    // removed by it.
    const std::uint64_t id = ++last_hook_id_;
    // Adding to the map being walked could rehash or reorder it under the walk.
    if (!KELO_ASSERT(!inside_trigger_, "gl_hooks::add_hook : hook added during a trigger; it joins when the trigger ends.")) {
        pending_additions_.push_back({event, id, std::move(function)});
        return id;
    }
    hooks_[event][id] = std::move(function);
    return id;
}

bool gl_hooks::remove_hook(std::uint64_t id)
{
    if (id == 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (inside_trigger_) {
        auto added = std::find_if(pending_additions_.begin(), pending_additions_.end(),
                                  [id](const pending_hook& pending) { return pending.id == id; });
        // A hook still in the queue isn't part of the walk, so it can be dropped immediately and
        // never runs.
        if (added != pending_additions_.end()) {
            pending_additions_.erase(added);
            return true;
        }
        bool found = false;
        for (auto& [event, hooks] : hooks_) {
            if (hooks.count(id) != 0) {
                // The hook stays in the map for now: if the walk hasn't reached it yet, it is
                // still called once more.
                pending_removals_[event].insert(id);
                found = true;
            }
        }
        return found;
    }
    bool found = false;
    // The erase stands left of || so that it runs for each event, even after a match.
    for (auto& [event, hooks] : hooks_)
        found = hooks.erase(id) != 0 || found;
    return found;
}

void gl_hooks::trigger(std::uint32_t event)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A nested trigger would clear the flag and apply removals under the
    // outer walk; refuse it.
    if (!KELO_ASSERT(!inside_trigger_))
        return;
    // Ends the trigger even when a hook throws, so the registry stays usable.
    struct trigger_scope {
        gl_hooks& hooks;
        explicit trigger_scope(gl_hooks& owner) : hooks(owner) { hooks.inside_trigger_ = true; }
        ~trigger_scope()
        {
            // This runs with the mutex still held, because the scope object is declared after the
            // lock and destroyed before it.
            hooks.inside_trigger_ = false;
            hooks.apply_pending();
        }
    } scope(*this);

    auto found = hooks_.find(event);
    if (found == hooks_.end())
        return;
    // Empty functions are skipped, as calling one would throw std::bad_function_call.
    for (auto& [id, function] : found->second)
        if (function)
            function(event);
}

void gl_hooks::apply_pending()
{
    for (auto& [event, ids] : pending_removals_) {
        auto hooks = hooks_.find(event);
        if (hooks == hooks_.end())
            continue;
        for (std::uint64_t id : ids)
            hooks->second.erase(id);
    }
    pending_removals_.clear();
    for (auto& pending : pending_additions_)
        hooks_[pending.event][pending.id] = std::move(pending.function);
    pending_additions_.clear();
}

}  // namespace kelo::gl
