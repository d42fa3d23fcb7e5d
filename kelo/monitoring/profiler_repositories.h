#pragma once

#include "kelo/monitoring/profiler_repository_v1.h"
#include "kelo/monitoring/profiler_repository_v2.h"
#include "kelo/singleton.h"

#include <atomic>
#include <memory>

namespace kelo::monitoring {

// Both repositories of the process and the current one, chosen once from
// toggle 46 "Use Profiler V2 (WIP)": the networked repository when it is
// on, the local one otherwise. The chosen repository starts off; the view
// switches it on. main destroys the singleton at exit (the local repository
// first, then the networked one).
class profiler_repositories : public singleton<profiler_repositories> {
public:
    // Null only while the choice is being made.
    repository* get_current() const { return current_.load(std::memory_order_acquire); }
    const std::shared_ptr<profiler_repository_v2>& get_v2() const { return v2_; }
    const std::shared_ptr<profiler_repository_v1>& get_v1() const { return v1_; }

    // Makes the networked or the local repository current; the other one,
    // when it was current, is switched off and hidden first.
    void choose(bool networked);

    // The view's colouring of statistic cells: values are divided by the
    // scale (by 1 when the scale is not above 0) and compared with the
    // threshold divided the same way.
    double get_color_scale() const { return color_scale_; }
    double get_color_threshold() const { return color_threshold_; }

private:
    friend class singleton<profiler_repositories>;
    profiler_repositories();
    ~profiler_repositories();

    std::shared_ptr<profiler_repository_v2> v2_;
    std::shared_ptr<profiler_repository_v1> v1_;
    std::atomic<repository*> current_{nullptr};
    double color_scale_ = 1.0;
    double color_threshold_ = 0.1;
};

// The current repository, or null while none is chosen or the singleton is gone.
inline repository* current_repository()
{
    auto* repositories = profiler_repositories::instance();
    return repositories ? repositories->get_current() : nullptr;
}

}  // namespace kelo::monitoring
