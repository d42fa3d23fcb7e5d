#pragma once

#include "kelo/monitoring/repository.h"

#include <cstdint>
#include <map>
#include <string>

namespace kelo::monitoring {

// The local repository: its measuring calls are inert, so it holds no
// profiler trees. Its GUI is the overlay (a table of the local profilers,
// the GPU frame figures and a pause toggle), built above the engine and
// handed over with set_gui; the overlay's pause toggle calls set_paused and
// shows the toggle in the look that get_pause_look gives.
class profiler_repository_v1 : public repository {
public:
    // The pause toggle's item id is the overlay container's id plus this.
    static constexpr std::int32_t pause_toggle_offset = 2;
    static constexpr std::int32_t paused_look = 25;
    static constexpr std::int32_t running_look = 28;

    profiler_repository_v1() = default;

    bool start(std::uint32_t id) override;
    std::uint32_t start(std::string_view name, bool gpu) override;
    void stop(std::uint32_t id) override;
    void stop(std::string_view name) override;
    // Stamps the time of the period's end, unless paused.
    void reset() override;
    void set_thread_name(std::uint32_t thread_id, const std::string& name) override;
    void get_thread_usage() override;
    // Off, the overlay is left as it is, its container id too.
    void fill_container(wixel::container& container) override;

    std::int32_t get_pause_toggle_id() const { return get_container_id() + pause_toggle_offset; }
    static std::int32_t get_pause_look(bool paused) { return paused ? paused_look : running_look; }
    // The name given to a thread, empty when none was.
    std::string get_thread_name(std::uint32_t thread_id) const;

private:
    std::map<std::uint32_t, std::string> thread_names_;
};

}  // namespace kelo::monitoring
