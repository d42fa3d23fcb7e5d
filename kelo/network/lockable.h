#pragma once

#include "kelo/log_level.h"

#include <mutex>
#include <string>

namespace kelo::network {

// Base of the network objects: a lock of their own that keeps one object's
// reports in one piece, and a dotted type name used as their log module.
class lockable {
public:
    lockable() = default;
    lockable(const lockable&) = delete;
    lockable& operator=(const lockable&) = delete;
    virtual ~lockable() = default;

    virtual std::string get_type_name() const = 0;

    // Logs the text under the object's type name, at the current local date.
    void log_error(const std::string& text, log_level level);

private:
    std::recursive_mutex log_mutex_;
};

}  // namespace kelo::network
