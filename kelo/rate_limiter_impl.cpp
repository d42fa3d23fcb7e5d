/*
 * Gates log lines by time: the limiter is asked first, and the overloads without a time pass it
 * the system clock.
 */
#include "kelo/rate_limiter.h"

#include "kelo/date_time.h"
#include "kelo/log_manager.h"
#include "kelo/timing/time.h"

namespace kelo {

bool rate_limiter::allow(std::int64_t now_ms)
{
    // A refused call leaves last_report_ms_ alone, so steady calls cannot postpone the next
    // report: with an interval of 1000 and a report at 0, 600 is refused and 1000 passes.
    if (reported_ && now_ms - last_report_ms_ < interval_ms_)
        return false;
    reported_ = true;
    last_report_ms_ = now_ms;
    return true;
}

bool rate_limiter::allow()
{
    return allow(static_cast<std::int64_t>(get_system_time_ms()));
}

bool log_rate_limited(rate_limiter& limiter, log_level level, const std::string& text, std::int64_t now_ms)
{
    if (!limiter.allow(now_ms))
        return false;
    if (log_manager* manager = log_manager::instance())
        manager->log(text + repeated_note, level, std::string(), date_time::now(), std::string());
    return true;
}

bool log_rate_limited(rate_limiter& limiter, log_level level, const std::string& text)
{
    return log_rate_limited(limiter, level, text, static_cast<std::int64_t>(get_system_time_ms()));
}

}  // namespace kelo
