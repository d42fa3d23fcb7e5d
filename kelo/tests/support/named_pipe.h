#pragma once

#include <string>

namespace kelo::test {

// Makes a named pipe (a FIFO) at the path: a file whose reader waits until
// something writes. False when the system refuses.
bool make_named_pipe(const std::string& path);

// Lets a reader that waits on the pipe go on: a writer comes and leaves at
// once, so the reader sees the end of the data. How a test ends a wait it
// found stuck, instead of hanging.
void release_named_pipe(const std::string& path);

}  // namespace kelo::test
