#pragma once

#include <functional>

namespace kelo::test {

// Runs `work` on a thread of its own and, when that thread first asks the
// system for a file's status (stat, fstat, statx), runs `between` before the
// call goes on: how a test makes a path name another file between a
// caller's open and its size. False, with `work` not run, where the system
// offers no such pause.
bool run_with_pause_at_first_file_status(const std::function<void()>& work, const std::function<void()>& between);

}  // namespace kelo::test
