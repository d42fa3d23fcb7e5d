#pragma once

#include <functional>

namespace kelo::test {

enum class status_pause {
    // The system offers no such pause (no filter, no listener, or it refuses
    // to let a paused call go on): the caller skips its test.
    not_offered,
    // `between` ran before the first status call went on.
    paused,
    // `work` asked for no file's status: `between` never ran.
    never_asked,
};

// Runs `work` on a thread of its own and, when that thread first asks the
// system for a file's status (stat, fstat, statx), runs `between` before the
// call goes on: how a test makes a path name another file between a
// caller's open and its size. An exception from either is thrown here once
// `work` has ended.
status_pause run_with_pause_at_first_file_status(const std::function<void()>& work,
                                                 const std::function<void()>& between);

}  // namespace kelo::test
