#pragma once

#include "kelo/monitoring/repository_gui.h"
#include "kelo/monitoring/view/overlay_rows.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kelo::wixel {
class container;
}

namespace kelo::monitoring {

class profiler_repository_v1;

// What the local overlay reads besides the repository: every thread's tree
// (the local repository measures nothing, so by default there is none), the
// GPU frame figures, the clock and the colour scale. Tests inject them.
struct overlay_sources {
    struct gpu_figures {
        double frame_ms = 0.0;
        double latency_ms = 0.0;
        double wait_ms = 0.0;
    };
    // Taken under the repository's lock; shares the profilers.
    std::function<std::vector<overlay_entry>()> threads;
    // Read only when there is a thread to show. Default: the GPU profiler.
    std::function<gpu_figures()> gpu;
    // kelo::get_time_ms by default.
    std::function<double()> now_ms;
    // The repositories' colour scale by default.
    std::function<cell_scale()> scale;
};

// The local repository's overlay inside a container of id T: a head line
// with the pause toggle (T + 2) and the GPU line (T + 3), a line of column
// captions, and the body (T + 1) with one row per profiler of every thread,
// indented by depth. Built once per container, refilled on every call while
// the repository is enabled and not paused; a disabled repository leaves
// the container untouched. Main thread.
void fill_overlay(profiler_repository_v1& repository, wixel::container& target, const overlay_sources& sources);

// The overlay as the local repository's GUI: it is built with the toolkit,
// above the engine, and handed to the repository with set_gui.
class local_overlay : public repository_gui {
public:
    local_overlay(profiler_repository_v1& repository, overlay_sources sources = {});

    std::int32_t get_container_id(const wixel::container& container) const override;
    void fill_gui(std::int32_t container_id, wixel::container& container) override;
    // The pause toggle: pauses or resumes the overlay and shows it in the
    // paused or running look.
    bool wixel_event(const wixel::event& event) override;
    void update() override {}
    bool is_window_visible(std::int32_t id) const override;
    void show_window(std::int32_t id, bool value) override;

private:
    profiler_repository_v1& repository_;
    overlay_sources sources_;
};

}  // namespace kelo::monitoring
