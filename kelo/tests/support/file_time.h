#pragma once

#include <chrono>
#include <string>

namespace kelo::test {

// Gives a file (or folder) a last write time, as if it had last been written
// then: how tests make old files. False when the system refuses.
bool set_file_write_time(const std::string& path, std::chrono::system_clock::time_point when);

}  // namespace kelo::test
