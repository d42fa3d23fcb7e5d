#pragma once

#include <functional>
#include <string>

namespace kelo::platform {

// Event types as callers pass them; -1 stands for information.
namespace event_type {
inline constexpr int information_default = -1;
inline constexpr int error = 1;
inline constexpr int warning = 2;
inline constexpr int information = 4;
inline constexpr int audit_success = 8;
inline constexpr int audit_failure = 16;
}  // namespace event_type

// Writes one entry to the system log (syslog) under the source name; true when written.
bool write_to_event_log(const std::string& source, const std::string& message, int type);

// Takes the entries instead of the system log (tests). An empty sink restores it.
using event_log_sink = std::function<bool(const std::string& source, const std::string& message, int type)>;
void set_event_log_sink(event_log_sink sink);

namespace detail {
// The platform's own writer.
bool write_to_system_log(const std::string& source, const std::string& message, int type);
}  // namespace detail

}  // namespace kelo::platform
