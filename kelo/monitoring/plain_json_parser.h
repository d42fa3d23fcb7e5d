#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kelo::monitoring {

// A parser of plain JSON, as hosts send it, for a handler of the JSON
// library's event (SAX) interface: it hands the handler the events the
// library's parser would, in a fraction of its time, and gives up (unsure)
// on anything it does not take in full: an escape or a byte outside
// printable ASCII in a string, an integer beyond 64 bits, a number the
// standard conversion does not take, a syntax error, a byte order mark.
// The caller then lets the library's parser read the text from the start,
// with its own results and errors. Stopped: the handler returned false.
enum class plain_json_result { done, stopped, unsure };

class plain_json_parser {
public:
    explicit plain_json_parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    template <class Handler>
    plain_json_result run(Handler& handler)
    {
        enum class state { value, key, after_value };
        state next = state::value;
        for (;;) {
            skip_space();
            if (next == state::after_value) {
                if (open_.empty())
                    return p_ == end_ ? plain_json_result::done : plain_json_result::unsure;
                if (p_ == end_)
                    return plain_json_result::unsure;
                const char c = *p_++;
                if (c == ',') {
                    next = open_.back() ? state::key : state::value;
                } else if (c == (open_.back() ? '}' : ']')) {
                    const bool object = open_.back();
                    open_.pop_back();
                    if (!(object ? handler.end_object() : handler.end_array()))
                        return plain_json_result::stopped;
                } else {
                    return plain_json_result::unsure;
                }
                continue;
            }
            if (next == state::key) {
                if (p_ == end_ || *p_ != '"' || !read_string())
                    return plain_json_result::unsure;
                if (!handler.key(buffer_))
                    return plain_json_result::stopped;
                skip_space();
                if (p_ == end_ || *p_ != ':')
                    return plain_json_result::unsure;
                ++p_;
                next = state::value;
                continue;
            }
            if (p_ == end_)
                return plain_json_result::unsure;
            const char c = *p_;
            if (c == '{' || c == '[') {
                ++p_;
                const bool object = c == '{';
                if (!(object ? handler.start_object(std::size_t(-1)) : handler.start_array(std::size_t(-1))))
                    return plain_json_result::stopped;
                skip_space();
                if (p_ != end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    if (!(object ? handler.end_object() : handler.end_array()))
                        return plain_json_result::stopped;
                    next = state::after_value;
                } else {
                    open_.push_back(object);
                    next = object ? state::key : state::value;
                }
                continue;
            }
            const value_result result = read_scalar(handler);
            if (result != value_result::read)
                return result == value_result::stopped ? plain_json_result::stopped : plain_json_result::unsure;
            next = state::after_value;
        }
    }

private:
    enum class value_result { read, stopped, unsure };

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    void skip_space();
    // A string of printable ASCII without escapes into buffer_.
    bool read_string();
    bool literal(std::string_view word);

    template <class Handler>
    value_result read_scalar(Handler& handler)
    {
        bool ok = true;
        switch (*p_) {
        case '"':
            if (!read_string())
                return value_result::unsure;
            ok = handler.string(buffer_);
            break;
        case 't':
            if (!literal("true"))
                return value_result::unsure;
            ok = handler.boolean(true);
            break;
        case 'f':
            if (!literal("false"))
                return value_result::unsure;
            ok = handler.boolean(false);
            break;
        case 'n':
            if (!literal("null"))
                return value_result::unsure;
            ok = handler.null();
            break;
        default: return read_number(handler);
        }
        return ok ? value_result::read : value_result::stopped;
    }

    // The JSON grammar of a number, then the library's choice of type: an
    // integer without fraction or exponent that fits 64 bits (unsigned
    // unless negative), a double otherwise.
    template <class Handler>
    value_result read_number(Handler& handler)
    {
        const char* const start = p_;
        const bool negative = *p_ == '-';
        if (negative)
            ++p_;
        if (p_ == end_ || !is_digit(*p_))
            return value_result::unsure;
        if (*p_++ != '0') {
            while (p_ != end_ && is_digit(*p_))
                ++p_;
        }
        bool floating = false;
        if (p_ != end_ && *p_ == '.') {
            floating = true;
            if (++p_ == end_ || !is_digit(*p_))
                return value_result::unsure;
            while (p_ != end_ && is_digit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            floating = true;
            if (++p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || !is_digit(*p_))
                return value_result::unsure;
            while (p_ != end_ && is_digit(*p_))
                ++p_;
        }
        bool ok = true;
        if (floating) {
            double value = 0.0;
            const auto [at, error] = std::from_chars(start, p_, value);
            if (error != std::errc() || at != p_ || !std::isfinite(value))
                return value_result::unsure;
            ok = handler.number_float(value, empty_);
        } else if (negative) {
            std::int64_t value = 0;
            const auto [at, error] = std::from_chars(start, p_, value);
            if (error != std::errc() || at != p_)
                return value_result::unsure;
            ok = handler.number_integer(value);
        } else {
            std::uint64_t value = 0;
            const auto [at, error] = std::from_chars(start, p_, value);
            if (error != std::errc() || at != p_)
                return value_result::unsure;
            ok = handler.number_unsigned(value);
        }
        return ok ? value_result::read : value_result::stopped;
    }

    const char* p_;
    const char* const end_;
    // Open containers, innermost last: true for an object.
    std::vector<bool> open_;
    std::string buffer_;
    // Handed as a number's text, which handlers here do not read.
    const std::string empty_;
};

}  // namespace kelo::monitoring
