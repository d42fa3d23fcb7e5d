#include "kelo/system/message_box.h"
#include "kelo/system/platform.h"
#include "kelo/system/posix/child_spawn.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelo::platform {

namespace {

// Set only in the environment of a box process: "<descriptor>:<pid of the
// process that started it>", the descriptor open on the memory file that
// holds its box. A value set by hand names no such pair: it is ignored.
constexpr const char* box_variable = "KELO_MESSAGE_BOX_FD";
constexpr const char* box_file_name = "message box";
constexpr int box_fd = 3;
// What the box process does not take from this one's environment: the
// video driver named for the window; its box is SDL's own, on whichever
// display answers.
constexpr const char* variables_not_passed[] = {box_variable, "SDL_VIDEODRIVER"};
// A box process's exit status when it showed its box.
constexpr int box_shown_status = 0;
constexpr int box_not_shown_status = 1;

std::atomic<bool>& serves_boxes()
{
    static std::atomic<bool> serves{false};
    return serves;
}

// The whole file from its start; false when it cannot be read.
bool read_whole(int fd, std::string& bytes)
{
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

// Whether the descriptor is open on a memory file named as box files are.
bool is_box_file(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[256];
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    const std::string expected = std::string("/memfd:") + box_file_name;
    return size > 0 && std::string_view(target, static_cast<std::size_t>(size)).substr(0, expected.size()) == expected;
}

bool write_whole(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool is_not_passed(const char* entry)
{
    for (const char* name : variables_not_passed) {
        const std::size_t size = std::strlen(name);
        if (std::strncmp(entry, name, size) == 0 && entry[size] == '=')
            return true;
    }
    return false;
}

// The box process: this executable again, its box on box_fd and nothing
// else of this process's open files. Everything it is given is made
// before the spawn: nothing runs in the child before it execs.
pid_t spawn_box_process(int request_fd)
{
    std::string mode = std::string(box_variable) + "=" + std::to_string(box_fd) + ":" + std::to_string(::getpid());
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!is_not_passed(*entry))
            environment.push_back(*entry);
    environment.push_back(mode.data());
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* arguments[] = {program_invocation_name, nullptr};

    // SDL's box forks a process of its own to show it: ended with the box
    // process, it must not stay behind.
    const kelo::platform::child_spawn_attributes attributes(true);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    pid_t pid = -1;
    if (posix_spawn_file_actions_adddup2(&actions, request_fd, box_fd) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(&actions, box_fd + 1) != 0 ||
        posix_spawn(&pid, self, &actions, attributes.get(), arguments, environment.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// What the variable's value makes of this process. A box process holds its
// box file on the descriptor the whole value names; its parent is the one
// named, unless that one has ended since (another process is then its
// parent). Any other value was set by hand.
struct box_given {
    enum class kind { none, box, orphaned_box };
    kind what = kind::none;
    int fd = -1;
};

box_given read_box_variable(const std::string& value)
{
    const char* const end = value.data() + value.size();
    int fd = -1;
    pid_t parent = -1;
    const auto fd_read = std::from_chars(value.data(), end, fd);
    if (fd_read.ec != std::errc() || fd_read.ptr == end || *fd_read.ptr != ':' || fd <= STDERR_FILENO)
        return {};
    const auto parent_read = std::from_chars(fd_read.ptr + 1, end, parent);
    if (parent_read.ec != std::errc() || parent_read.ptr != end || !is_box_file(fd))
        return {};
    return {parent == ::getppid() ? box_given::kind::box : box_given::kind::orphaned_box, fd};
}

// How often the wait for a box asks whether the program must end.
constexpr int end_check_ms = 100;

// The program asked to end meanwhile does not wait for the box: the box
// goes with it, as if closed.
bool ended_showing_the_box(pid_t pid)
{
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == box_shown_status;
        if (ended < 0 && errno != EINTR)
            return false;
        if (end_requested()) {
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return true;
        }
        ::poll(nullptr, 0, end_check_ms);
    }
}

}  // namespace

void serve_message_box_if_asked()
{
    serves_boxes() = true;
    const char* asked = std::getenv(box_variable);
    if (asked == nullptr)
        return;
    const box_given given = read_box_variable(asked);
    // Whatever this process starts (SDL's fallback box) is no box process.
    ::unsetenv(box_variable);
    if (given.what == box_given::kind::none)
        return;
    const int fd = given.fd;
    // Nobody waits for the box any more, and a box process never runs as
    // the program: it ends at once, holding nothing.
    if (given.what == box_given::kind::orphaned_box) {
        ::close(fd);
        ::_exit(box_not_shown_status);
    }
    std::string bytes;
    detail::box_request request;
    const bool shown =
        read_whole(fd, bytes) && detail::decode_box_request(bytes, request) && detail::show_box_here(request);
    std::fflush(nullptr);
    // No exit handlers: the process did nothing of its own to end, and a
    // leak check in a sanitized build would only report the system box's.
    ::_exit(shown ? box_shown_status : box_not_shown_status);
}

namespace detail {

bool boxes_have_their_own_process()
{
    return serves_boxes();
}

bool show_box_in_own_process(const box_request& request)
{
    // A file in memory, not a pipe: a box process that never reads it
    // blocks nothing here.
    const int fd = ::memfd_create(box_file_name, MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const pid_t pid = write_whole(fd, encode_box_request(request)) ? spawn_box_process(fd) : -1;
    ::close(fd);
    return pid > 0 && ended_showing_the_box(pid);
}

bool has_one_thread()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    int threads = 0;
    while (const dirent* entry = ::readdir(tasks))
        if (entry->d_name[0] != '.')
            ++threads;
    ::closedir(tasks);
    return threads == 1;
}

}  // namespace detail

}  // namespace kelo::platform
