#pragma once

#include "kelo/gl/open_file_dialog.h"
#include "kelo/monitoring/profiler_recorder.h"

#include <string>
#include <vector>

namespace kelo::monitoring {

// What opening a recording in the view came to, for the user.
struct recording_open_result {
    bool loaded = false;
    // The loader's words: why the pair was refused, or what it left out.
    recording_load_notes notes;
    // Thread entries whose values no host name matches to their rows
    // (a header without ids), and the host names that were tried.
    std::vector<std::string> unmatched_threads;
    std::vector<std::string> hosts_tried;
};

// The information box's text after an open: why the recording could not be
// opened, how much of it was read and why reading stopped, or that its
// values cannot be matched to its rows. Empty when there is nothing to say.
std::string describe_recording_open(const std::string& path, const recording_open_result& result);

// The information box's text when "Open Recording" got nothing that can be
// opened: why, in the chooser's words. Empty for a choice and a cancel.
std::string describe_unusable_choice(const gl::open_file_choice& choice);

}  // namespace kelo::monitoring
