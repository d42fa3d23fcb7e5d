#pragma once

#include <cstdint>

namespace kelo {

enum class log_level : std::int32_t {
    info = 0,
    warning = 1,
    error = 2,
    debug = 3,
    android = 4,
    verbose = 5,
};

// "INFO", "WARNING", ...; the empty text for a value outside the table.
const char* log_level_to_string(log_level level);

}  // namespace kelo
