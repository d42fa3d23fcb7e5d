#include "kelo/tests/support/named_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::test {

bool make_named_pipe(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

void release_named_pipe(const std::string& path)
{
    // Non-blocking: with no reader waiting, the open fails and nothing waits.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace kelo::test
