#pragma once

#include "kelo/monitoring/profiler_message.h"
#include "kelo/rate_limiter.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelo::monitoring {

// Bounds of a received tree of profiler names. Hosts nest profilers a few
// dozen levels at most; a datagram could nest thousands, which would cost
// every viewer deep recursion and quadratic path building.
inline constexpr std::size_t max_header_depth = 128;
inline constexpr std::size_t max_header_nodes = 65536;
// At most one report of refused trees per this interval and receiving site.
inline constexpr std::int64_t header_rejection_interval_ms = 5000;

// Reads a node object and its subtree into `node`: "n" (a string) the
// name, "a" (a boolean) the active flag, "c" (an array or null) the
// children, "i" (a number from 0 to 4294967295) the id a recording's data
// lines carry for the node, each optional; an "i" out of that range is
// ignored. A value that is not an object leaves the node as
// it is. Mistyped members raise the library's type error. False when the
// tree goes deeper than max_header_depth below `node` or holds more than
// max_header_nodes nodes; `node` is then partly filled.
bool from_json(const nlohmann::json& value, profiler_header_node& node);
// Whether a value is an id "i" that from_json takes: a whole number from 0
// to 4294967295.
bool is_recorded_id(const nlohmann::json& value);

// Decodes one received text into `message`, with the results and errors of
// the library's document reader (without building its document for the
// usual shapes). False for a text that is not a header or frame message: a
// text that is not JSON, or has a missing or mistyped member, is logged as
// an ERROR with the library's exception text (at most quoted_name_limit of
// it, on one line) and id; a header whose tree is beyond the bounds is
// logged through `rejections` (a bad sender cannot flood the log); a
// message of another kind, or without "msg_type", is dropped silently. On
// false the message may be partly filled: discard it. The network manager
// reports per sender instead (profiler_datagram_reader).
bool deserialize(const std::string& text, profiler_message& message, rate_limiter& rejections, std::int64_t now_ms);
// The same with a process-wide limiter and the system clock.
bool deserialize(const std::string& text, profiler_message& message);

}  // namespace kelo::monitoring
