#include "kelo/tests/support/file_status_pause.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <future>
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

// Lets every call of the filtered thread go on, running `between` before
// the first, until the thread has ended.
void serve(int listener, const std::function<void()>& between)
{
    bool first = true;
    for (;;) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, -1) < 0)
            continue;
        if ((waiting.revents & POLLIN) == 0)
            return;
        seccomp_notif call{};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            continue;
        if (first)
            between();
        first = false;
        seccomp_notif_resp answer{};
        answer.id = call.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
}

}  // namespace

bool run_with_pause_at_first_file_status(const std::function<void()>& work, const std::function<void()>& between)
{
    std::promise<int> listener;
    std::future<int> installed = listener.get_future();
    std::thread worker([&] {
        const int fd = hand_status_calls_to_a_listener();
        listener.set_value(fd);
        if (fd >= 0)
            work();
    });
    const int fd = installed.get();
    if (fd >= 0) {
        serve(fd, between);
        ::close(fd);
    }
    worker.join();
    return fd >= 0;
}

}  // namespace kelo::test
