#include "kelo/system/event_log.h"

#include <syslog.h>

#include <mutex>

namespace kelo::platform::detail {

namespace {

int priority_of(int type)
{
    switch (type) {
    case event_type::error: return LOG_ERR;
    case event_type::warning: return LOG_WARNING;
    case event_type::audit_success: return LOG_NOTICE;
    case event_type::audit_failure: return LOG_WARNING;
    default: return LOG_INFO;
    }
}

}  // namespace

bool write_to_system_log(const std::string& source, const std::string& message, int type)
{
    // openlog keeps the identity pointer and is process-wide: one writer at a time.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    openlog(source.c_str(), LOG_PID, LOG_USER);
    syslog(priority_of(type), "%s", message.c_str());
    closelog();
    return true;
}

}  // namespace kelo::platform::detail
