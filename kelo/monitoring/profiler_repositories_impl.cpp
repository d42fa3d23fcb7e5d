/*
 * Builds both repositories up front and publishes one through an atomic pointer, so a later switch
 * swaps the pointer and rebuilds neither.
 */
#include "kelo/monitoring/profiler_repositories.h"

#include "kelo/config_singleton.h"

namespace kelo::monitoring {

profiler_repositories::profiler_repositories()
    : v2_(std::make_shared<profiler_repository_v2>()), v1_(std::make_shared<profiler_repository_v1>())
{
    const config_singleton* config = config_singleton::instance();
    // Without a configuration singleton the local repository is chosen.
    choose(config && config->get_toggle(toggle_use_profiler_v2));
}

profiler_repositories::~profiler_repositories() = default;

void profiler_repositories::choose(bool networked)
{
    repository* chosen = networked ? static_cast<repository*>(v2_.get()) : v1_.get();
    repository* current = current_.load(std::memory_order_acquire);
    // Null on the constructor's call; choosing the current one again leaves its state alone.
    if (current && current != chosen) {
        current->set_enabled(false);
        current->show(false);
    }
    current_.store(chosen, std::memory_order_release);
}

}  // namespace kelo::monitoring
