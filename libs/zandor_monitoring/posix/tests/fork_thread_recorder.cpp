// Loaded into the program by the tests (LD_PRELOAD): each fork first
// appends the number of threads the forking process runs, one line, to the
// file KELO_TEST_FORK_RECORD names. A child forked from more than one
// thread may hang on a lock another thread held.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

int threads_running()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int threads = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++threads;
    closedir(tasks);
    return threads;
}

void record_threads()
{
    const char* record = getenv("KELO_TEST_FORK_RECORD");
    if (record == nullptr)
        return;
    char line[32];
    const int size = snprintf(line, sizeof line, "%d\n", threads_running());
    const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, line, static_cast<size_t>(size)) != size)
        perror("fork_thread_recorder");
    close(fd);
}

}  // namespace

extern "C" pid_t fork()
{
    record_threads();
    static const auto real_fork = reinterpret_cast<pid_t (*)()>(dlsym(RTLD_NEXT, "fork"));
    return real_fork();
}
