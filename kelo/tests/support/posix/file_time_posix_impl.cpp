#include "kelo/tests/support/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kelo::test {

bool set_file_write_time(const std::string& path, std::chrono::system_clock::time_point when)
{
    const auto since_epoch = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    timespec time{};
    time.tv_sec = static_cast<time_t>(seconds.count());
    time.tv_nsec = static_cast<long>(nanoseconds.count());
    const timespec times[2] = {time, time};
    // The link itself, not what it points to: a test's links stay its own.
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace kelo::test
