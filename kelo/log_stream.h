#pragma once

#include "kelo/log_level.h"

#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace kelo {

namespace detail {
// Hands a finished text to the log manager at the current local time.
void log_text(const std::string& text, log_level level, const std::string& module);
}  // namespace detail

// One log message being written with stream syntax; it is logged on flush()
// or, when text is left, on destruction. DEBUG streams discard their text:
// DEBUG messages are never recorded, so they cost no formatting.
template <log_level L>
class log_stream {
public:
    log_stream() = default;
    explicit log_stream(std::string module) : module_(std::move(module)) {}
    log_stream(log_stream&& other) noexcept
        : module_(std::move(other.module_)), stream_(std::move(other.stream_)), has_text_(other.has_text_)
    {
        other.has_text_ = false;
    }
    log_stream& operator=(log_stream&&) = delete;
    ~log_stream()
    {
        if (has_text_)
            flush();
    }

    template <class T>
    log_stream& operator<<(const T& value) &
    {
        if constexpr (L != log_level::debug) {
            stream_ << value;
            has_text_ = true;
        }
        return *this;
    }
    template <class T>
    log_stream&& operator<<(const T& value) &&
    {
        *this << value;
        return std::move(*this);
    }
    log_stream& operator<<(std::ostream& (*manipulator)(std::ostream&)) &
    {
        if constexpr (L != log_level::debug) {
            stream_ << manipulator;
            has_text_ = true;
        }
        return *this;
    }
    log_stream&& operator<<(std::ostream& (*manipulator)(std::ostream&)) &&
    {
        *this << manipulator;
        return std::move(*this);
    }

    // Logs the text written since the last flush, if any, and starts an empty one.
    void flush()
    {
        if (!has_text_)
            return;
        detail::log_text(stream_.str(), L, module_);
        stream_ = std::ostringstream();
        has_text_ = false;
    }

private:
    std::string module_;
    std::ostringstream stream_;
    bool has_text_ = false;
};

// Level front end: INFO << "text" or INFO.module("gl.context") << "text".
template <log_level L>
struct logger {
    log_stream<L> module(const std::string& name) const { return log_stream<L>(name); }
};

template <log_level L, class T>
log_stream<L> operator<<(const logger<L>&, const T& value)
{
    log_stream<L> stream;
    stream << value;
    return stream;
}

inline constexpr logger<log_level::info> INFO{};
inline constexpr logger<log_level::warning> WARNING{};
inline constexpr logger<log_level::error> ERROR{};
inline constexpr logger<log_level::debug> DEBUG{};
inline constexpr logger<log_level::verbose> VERBOSE{};

}  // namespace kelo
