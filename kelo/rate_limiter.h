#pragma once

#include "kelo/log_level.h"

#include <cstdint>
#include <string>

namespace kelo {

// The suffix of a diagnostic that may have been dropped before.
inline constexpr const char* repeated_note = "\n(Note: This issue may have been triggered several times.)";

// A reporting site's own memory of its last report: one report per interval.
// Each site owns one (usually a function-local static); sites never share.
class rate_limiter {
public:
    explicit rate_limiter(std::int64_t interval_ms) : interval_ms_(interval_ms) {}

    // True when a report may go out at now_ms; it then counts as the last one.
    bool allow(std::int64_t now_ms);
    // allow() at the system clock.
    bool allow();

    std::int64_t get_interval_ms() const { return interval_ms_; }

private:
    std::int64_t interval_ms_ = 0;
    std::int64_t last_report_ms_ = 0;
    bool reported_ = false;
};

// Logs text + repeated_note at the level, module "global", when the limiter allows.
// Returns whether it logged.
bool log_rate_limited(rate_limiter& limiter, log_level level, const std::string& text);
bool log_rate_limited(rate_limiter& limiter, log_level level, const std::string& text, std::int64_t now_ms);

}  // namespace kelo
