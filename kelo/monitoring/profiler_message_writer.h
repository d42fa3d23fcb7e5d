#pragma once

#include "kelo/monitoring/profiling_data.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelo::monitoring {

// The texts this host sends: compact JSON with members sorted by key. Each
// tree is locked only while its snapshot is taken, never while the text is
// built; a caller that makes more than the text from the same moment takes
// the snapshots itself and passes them. Names that are not UTF-8 go out with U+FFFD in place of the bad
// bytes, and a number that is not finite goes out as 0 (NaN) or the largest
// double with its sign (infinities). False (with an ERROR log) when the text
// could not be written; nothing is written then.

// The header: the tree of profiler names of every thread, stamped with
// kelo::get_system_time_ms().
bool serialize_header(const thread_map& threads, const std::string& host, std::ostream& out);
bool serialize_header(const thread_map& threads, const std::string& host, std::ostream& out,
                      std::uint64_t timestamp);
bool serialize_header(const std::vector<tree_snapshot>& threads, const std::string& host, std::ostream& out,
                      std::uint64_t timestamp);

// The frame: the statistics of every finished, enabled profiler below the
// thread roots.
bool serialize_frame(const thread_map& threads, const std::string& host, std::ostream& out);
bool serialize_frame(const thread_map& threads, const std::string& host, std::ostream& out,
                     std::uint64_t timestamp);
bool serialize_frame(const std::vector<tree_snapshot>& threads, const std::string& host, std::ostream& out,
                     std::uint64_t timestamp);

// What a message may carry for a number.
double to_finite(double value);

}  // namespace kelo::monitoring
