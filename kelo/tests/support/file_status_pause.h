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

// Makes the pause's waits fail, for the tests of this support: asked before
// each wait, it returns 0 to let the wait go on, or the error number (errno)
// the wait fails with instead.
using wait_failure = std::function<int()>;

// Runs `work` on a thread of its own and, when that thread first asks the
// system for a file's status (stat, fstat, statx), runs `between` before the
// call goes on: how a test makes a path name another file between a
// caller's open and its size. An exception from either is thrown here once
// `work` has ended.
// A wait that a signal interrupts is tried again; one interrupted again and
// again, or failing any other way, ends the pause: from then on the work's
// status calls fail instead of waiting for it, and once the work has ended
// a std::system_error with the wait's error is thrown here.
status_pause run_with_pause_at_first_file_status(const std::function<void()>& work,
                                                 const std::function<void()>& between,
                                                 const wait_failure& fail_wait = nullptr);

}  // namespace kelo::test
