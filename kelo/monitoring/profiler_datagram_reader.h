#pragma once

#include "kelo/monitoring/profiler_message.h"
#include "kelo/network/server_info.h"
#include "kelo/rate_limiter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kelo::monitoring {

// What the network manager makes of each received datagram: the decoded
// message when it names the host it came from, else nothing. A peer sending
// junk must not flood the log: a text that cannot be decoded is reported at
// most once per interval per sender address, with the count of failures
// held back since its last report, and every text that comes from the
// network is quoted on its line and cut short (outside_text).
//
// Used by one thread at a time (the mesh's receiver thread).
class profiler_datagram_reader {
public:
    // Milliseconds of a steady or system clock.
    using clock = std::function<std::int64_t()>;

    static constexpr std::int64_t failure_report_interval_ms = 5000;
    // At most one report of messages dropped for a forged host per interval.
    static constexpr std::int64_t forged_host_report_interval_ms = 5000;
    // Senders whose reports are kept apart; any more share one entry.
    static constexpr std::size_t max_senders = 256;

    // The system clock when `now` is empty.
    explicit profiler_datagram_reader(clock now = {});

    std::shared_ptr<profiler_message> read(std::string_view text, const network::datagram_source& source);

private:
    struct sender_reports {
        bool reported = false;
        std::int64_t last_report_ms = 0;
        std::uint64_t held_back = 0;
    };

    void report_failure(const std::string& text, const network::datagram_source& source);
    sender_reports& reports_of(const std::string& address, std::int64_t now_ms);
    bool is_from_its_host(const profiler_message& message, const network::datagram_source& source);

    clock now_;
    std::map<std::string, sender_reports> senders_;
    rate_limiter forged_hosts_{forged_host_report_interval_ms};
};

}  // namespace kelo::monitoring
