#pragma once

#include "kelo/monitoring/profiler_message.h"
#include "kelo/monitoring/recording_frame.h"

#include <string>
#include <vector>

namespace kelo::monitoring {

// A recording made elsewhere names no profiler ids ("i") in its header: its
// data lines carry the ids its host computed from paths that begin with the
// host's name ("HOST\\4242\\draw"), and the recorded tree leaves that level
// out. The view tries the host names it knows.

// For each thread entry of `root` whose tree lacks ids, the host name among
// `hosts` under which the most of its profilers have data lines gives them
// their ids (the first such name on a tie). Returns the names of the thread
// entries no host name fits: their values cannot be matched to their rows.
std::vector<std::string> match_recorded_ids(profiler_header_node& root, const recording_frames& frames,
                                            const std::vector<std::string>& hosts);

// The host names a recording may come from, each once, in the order they
// are tried: this computer's name as the system gives it, in upper and in
// lower case, the mesh network's names (`known`), then the file's name.
std::vector<std::string> recording_host_candidates(const std::string& computer, const std::vector<std::string>& known,
                                                   const std::string& path);

}  // namespace kelo::monitoring
