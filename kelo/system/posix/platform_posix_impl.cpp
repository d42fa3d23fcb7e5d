#include "kelo/system/platform.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <fstream>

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

bool is_time_stamp_counter_reliable()
{
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return static_cast<bool>(source >> name) && name == "tsc";
}

}  // namespace kelo::platform
