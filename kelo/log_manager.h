#pragma once

#include "kelo/date_time.h"
#include "kelo/log_level.h"
#include "kelo/log_message.h"
#include "kelo/log_stream.h"
#include "kelo/singleton.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kelo {

class log_manager;
template <>
struct singleton_destroy_last<log_manager> {
    static constexpr bool value = true;
};

// The one intake of every log message of the process. log() only queues;
// a writer takes the pending messages with take_pending().
class log_manager : public singleton<log_manager> {
public:
    void log(const std::string& text, const log_level& level, const std::string& module, const date_time& date,
             const std::string& server_name);

    // Hands over every message accepted since the last call, oldest first.
    std::vector<log_message> take_pending();

    // Bit n records level n (for the levels the mask may filter: VERBOSE).
    bool is_level_recorded(log_level level) const;
    void set_level_recorded(log_level level, bool recorded);

    // The name local messages carry: the host name in lower case.
    const std::string& get_server_name() const { return server_name_; }

    // After stop, every message is dropped.
    void stop();
    bool is_stopped() const { return stopped_.load(std::memory_order_acquire); }

private:
    friend class singleton<log_manager>;
    log_manager();
    ~log_manager() = default;

    std::string complete_module(const std::string& module) const;

    const std::string root_module_ = "global";
    const std::string server_name_;
    std::atomic<std::uint32_t> level_mask_{0};
    std::atomic<std::int64_t> next_id_{0};
    std::atomic<bool> stopped_{false};

    std::recursive_mutex pending_mutex_;
    std::vector<log_message> pending_;
};

}  // namespace kelo
