#pragma once

#include "kelo/monitoring/profiler_message.h"
#include "kelo/outside_text.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace kelo::monitoring {

// The readers behind deserialize(), for its callers that report failures
// their own way and for tests that hold the two readers side by side.

// What became of one text.
enum class decode_outcome {
    accepted,
    // Not a header or frame message: dropped without a word.
    ignored,
    // A header whose tree is beyond max_header_depth or max_header_nodes.
    too_deep,
    too_many,
    // The JSON library raised an exception: error_text and error_id.
    failed,
};

struct decode_result {
    decode_outcome outcome = decode_outcome::ignored;
    outside_text error_text;
    int error_id = 0;
};

// Decodes without logging and without throwing: the
// streaming reader, and the document reader for the rare shapes the
// streaming one leaves to it. On anything but accepted, discard the message.
decode_result decode_message(std::string_view text, profiler_message& message);

// Both readers raise the library's exceptions. The streaming reader goes
// from the parser's events straight into the message; it answers
// needs_document (the message untouched) for shapes whose result it leaves
// to the document reader: a repeated member it reads, a list of children or
// of frame entries given as an object or a single value.
enum class read_status { accepted, ignored, too_deep, too_many, needs_document };
read_status read_message_streaming(std::string_view text, profiler_message& message);
// Parses the whole text into the library's document, then reads that.
read_status read_message_document(std::string_view text, profiler_message& message);

// The conversions of received numbers, on the library's own values.
// An integer as the library reads it, except that a floating number is
// truncated toward zero within the 64-bit range before it is narrowed: a
// converted value outside the target's range would be undefined.
template <class T>
T read_integer(const nlohmann::json& value)
{
    if (!value.is_number_float())
        return value.get<T>();
    const double number = value.get<double>();
    constexpr double limit = 9223372036854775808.0;  // 2^63
    std::int64_t whole = 0;
    if (number >= limit)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (number <= -limit)
        whole = std::numeric_limits<std::int64_t>::min();
    else if (number == number)
        whole = static_cast<std::int64_t>(number);
    return static_cast<T>(whole);
}

inline double read_number(const nlohmann::json& value)
{
    return value.get<double>();
}

// The log texts of a refused text. Texts from the sender are quoted as
// outside text, so they can neither flood a line nor forge one.
std::string describe_rejection(decode_outcome outcome, const std::string& host);
std::string describe_failure(const decode_result& result);

}  // namespace kelo::monitoring
