#include "kelo/system/platform.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace kelo::platform {

namespace {

local_time from_timespec(const timespec& now)
{
    tm fields{};
    localtime_r(&now.tv_sec, &fields);

    local_time t;
    t.year = static_cast<std::uint16_t>(fields.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(fields.tm_mon + 1);
    t.day = static_cast<std::uint16_t>(fields.tm_mday);
    t.day_of_week = static_cast<std::uint16_t>(fields.tm_wday);
    t.hour = static_cast<std::uint16_t>(fields.tm_hour);
    t.minute = static_cast<std::uint16_t>(fields.tm_min);
    // A leap second shows as 59, as the system time structure would.
    t.second = static_cast<std::uint16_t>(fields.tm_sec > 59 ? 59 : fields.tm_sec);
    t.millisecond = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    return t;
}

}  // namespace

local_time get_local_time()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return from_timespec(now);
}

local_time to_local_time(std::int64_t unix_time_ns)
{
    constexpr std::int64_t ns_per_second = 1000000000;
    std::int64_t seconds = unix_time_ns / ns_per_second;
    std::int64_t rest = unix_time_ns % ns_per_second;
    if (rest < 0) {
        rest += ns_per_second;
        --seconds;
    }
    timespec moment{};
    moment.tv_sec = static_cast<time_t>(seconds);
    moment.tv_nsec = static_cast<long>(rest);
    return from_timespec(moment);
}

std::uint32_t get_thread_id()
{
    // Asked once per thread: the id never changes while the thread runs.
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(gettid());
    return id;
}

std::string get_host_name()
{
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        return std::string();
    std::string name(buffer);
    // The DNS host name is the first label only.
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

double get_process_age_ms()
{
    // The start is field 22 of /proc/self/stat, in clock ticks since boot;
    // the name before it (in parentheses) may hold spaces.
    std::ifstream source("/proc/self/stat");
    std::string stat;
    std::getline(source, stat);
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int index = 3; index < 22 && fields >> field; ++index) {
    }
    unsigned long long start_ticks = 0;
    timespec now{};
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (!(fields >> start_ticks) || ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
    return now_ms - static_cast<double>(start_ticks) * 1000.0 / static_cast<double>(ticks_per_second);
}

bool is_time_stamp_counter_reliable()
{
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return static_cast<bool>(source >> name) && name == "tsc";
}

void keep_freed_memory_for_reuse()
{
#if defined(__GLIBC__)
    // Where glibc's own adaptation stops on a 64-bit system (blocks up to
    // 32 MiB from the heap, kept until 64 MiB lie free at its top), fixed
    // from the start instead of reached by chance.
    constexpr int mib = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * mib);
    mallopt(M_TRIM_THRESHOLD, 64 * mib);
#endif
}

namespace {

// Only async-signal-safe calls here.
void terminate_on_hangup(int)
{
    std::raise(SIGTERM);
}

}  // namespace

void end_on_hangup_as_on_terminate()
{
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction hangup {};
    hangup.sa_handler = terminate_on_hangup;
    sigemptyset(&hangup.sa_mask);
    hangup.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &hangup, nullptr);
}

namespace {

std::atomic<bool> end_asked{false};
// Written by the signal handler, read by the thread that tells the handler.
int end_request_pipe[2] = {-1, -1};

// Only async-signal-safe calls here.
void keep_end_request(int)
{
    const int saved_errno = errno;
    end_asked.store(true);
    if (end_request_pipe[1] >= 0)
        while (::write(end_request_pipe[1], "e", 1) < 0 && errno == EINTR) {
        }
    errno = saved_errno;
}

void tell_end_requests(void (*handler)())
{
    for (;;) {
        char request = 0;
        const ssize_t got = ::read(end_request_pipe[0], &request, 1);
        if (got == 1)
            handler();
        else if (got == 0 || errno != EINTR)
            return;
    }
}

}  // namespace

void take_end_requests()
{
    if (::pipe2(end_request_pipe, O_CLOEXEC) != 0 || ::fcntl(end_request_pipe[1], F_SETFL, O_NONBLOCK) != 0)
        return;
    for (const int signal_number : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction request {};
        request.sa_handler = keep_end_request;
        sigemptyset(&request.sa_mask);
        request.sa_flags = SA_RESTART;
        sigaction(signal_number, &request, nullptr);
    }
}

void set_end_request_handler(void (*handler)())
{
    if (end_request_pipe[0] < 0 || handler == nullptr)
        return;
    try {
        std::thread([handler] { tell_end_requests(handler); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the requests are only kept.
    }
}

bool end_requested()
{
    return end_asked.load();
}

void ignore_broken_pipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kelo::platform
