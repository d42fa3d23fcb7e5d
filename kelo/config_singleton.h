#pragma once

#include "kelo/singleton.h"

#include <cstdint>
#include <mutex>
#include <span>

namespace kelo {

// Built-in settings of the GL layer. Lives here because the base library
// holds every setting; the GL layer only reads it.
struct gl_settings_block {
    bool debug_output = false;
    bool verbose = false;
    std::uint32_t debug_source_mask = 63;
    std::uint32_t debug_type_mask = 319;
    std::uint32_t debug_severity_mask = 3;
    int major_version = 4;
    int minor_version = 6;
    bool debug_groups = false;
    bool hide_text = false;
};

struct toggle_entry {
    std::uint64_t id;
    const char* label;
    bool value;
};

// Valid toggle ids lie strictly between these bounds.
inline constexpr int menu_cs_begin_static = 20;
inline constexpr int menu_cs_end_static = 71;

// Toggles this program reads.
inline constexpr int toggle_tex_cache_recycler = 31;
inline constexpr int toggle_dev_mode_debug = 44;
inline constexpr int toggle_use_profiler_v2 = 46;

// The program's configuration: built-in values, no file, no command line.
class config_singleton : public singleton<config_singleton> {
public:
    // The built-in state of a toggle; false, with a contract report, outside 21..70.
    bool get_toggle(int id) const;
    static std::span<const toggle_entry> get_toggles();

    std::uint64_t get_log_retention_days() const;
    gl_settings_block& gl_settings() { return gl_settings_; }

private:
    friend class singleton<config_singleton>;
    config_singleton() = default;
    ~config_singleton() = default;

    mutable std::recursive_mutex mutex_;
    std::uint64_t log_retention_days_ = 30;
    gl_settings_block gl_settings_;
};

}  // namespace kelo
