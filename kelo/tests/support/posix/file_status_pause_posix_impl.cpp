#include "kelo/tests/support/file_status_pause.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace kelo::test {

namespace {

constexpr long status_calls[] = {
    __NR_newfstatat,
    __NR_statx,
#ifdef __NR_fstat
    __NR_fstat,
#endif
#ifdef __NR_stat
    __NR_stat,
#endif
#ifdef __NR_lstat
    __NR_lstat,
#endif
};

// A filter on the calling thread alone that hands its status calls to the
// returned listener; -1 when the system refuses.
int hand_status_calls_to_a_listener()
{
    std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : status_calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return static_cast<int>(
        ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

// Interruptions in a row after which a wait is given up: a signal now and
// then is no failure, a wait that never gets through is.
constexpr int interruptions_tolerated = 100;

struct serve_result {
    bool between_ran = false;
    // The system would not let a paused call go on.
    bool refused = false;
    std::exception_ptr failure;
    // The error that ended the waiting, when it failed: the pause ended there.
    int wait_error = 0;
};

// Waits until a paused call or the work's end is there: 0, or the error
// of a wait that keeps failing.
int wait_for(pollfd (&waiting)[2], const wait_failure& fail_wait)
{
    for (int interrupted = 0;;) {
        const int injected = fail_wait ? fail_wait() : 0;
        if (injected == 0 && ::poll(waiting, 2, -1) >= 0)
            return 0;
        const int error = injected != 0 ? injected : errno;
        if (error != EINTR || ++interrupted > interruptions_tolerated)
            return error;
    }
}

// Lets the paused call go on; a system that refuses (no "continue" answer
// before Linux 5.5) gets an error answer instead, so the call never waits
// for ever.
bool let_go_on(int listener, std::uint64_t id)
{
    seccomp_notif_resp answer{};
    answer.id = id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer) == 0)
        return true;
    answer.flags = 0;
    answer.error = -ENOSYS;
    ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    return false;
}

// Lets every call of the filtered thread go on, running `between` before
// the first, until `ended` says that the thread's work is over: the
// listener itself tells no such end before Linux 5.8.
serve_result serve(int listener, int ended, const std::function<void()>& between, const wait_failure& fail_wait)
{
    serve_result result;
    bool first = true;
    for (;;) {
        pollfd waiting[2] = {{listener, POLLIN, 0}, {ended, POLLIN, 0}};
        result.wait_error = wait_for(waiting, fail_wait);
        if (result.wait_error != 0)
            return result;
        if ((waiting[0].revents & POLLIN) == 0) {
            if (waiting[0].revents != 0 || waiting[1].revents != 0)
                return result;
            continue;
        }
        seccomp_notif call{};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            continue;
        if (first) {
            try {
                between();
                result.between_ran = true;
            } catch (...) {
                result.failure = std::current_exception();
            }
        }
        first = false;
        if (!let_go_on(listener, call.id))
            result.refused = true;
    }
}

}  // namespace

status_pause run_with_pause_at_first_file_status(const std::function<void()>& work,
                                                 const std::function<void()>& between, const wait_failure& fail_wait)
{
    const int ended = ::eventfd(0, EFD_CLOEXEC);
    if (ended < 0)
        return status_pause::not_offered;
    std::promise<int> listener;
    std::future<int> installed = listener.get_future();
    std::exception_ptr work_failure;
    std::thread worker([&] {
        const int fd = hand_status_calls_to_a_listener();
        listener.set_value(fd);
        if (fd >= 0) {
            try {
                work();
            } catch (...) {
                work_failure = std::current_exception();
            }
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(ended, &one, sizeof one);
    });
    const int fd = installed.get();
    serve_result served;
    if (fd >= 0) {
        served = serve(fd, ended, between, fail_wait);
        // Without its listener, a call paused now or later fails instead of
        // waiting for an answer that would never come.
        ::close(fd);
    }
    worker.join();
    ::close(ended);
    if (served.wait_error != 0)
        throw std::system_error(served.wait_error, std::generic_category(), "waiting for a paused file status call");
    if (served.failure)
        std::rethrow_exception(served.failure);
    if (work_failure)
        std::rethrow_exception(work_failure);
    if (fd < 0 || served.refused)
        return status_pause::not_offered;
    return served.between_ran ? status_pause::paused : status_pause::never_asked;
}

}  // namespace kelo::test
