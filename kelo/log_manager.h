#pragma once

#include "kelo/date_time.h"
#include "kelo/log_file.h"
#include "kelo/log_level.h"
#include "kelo/log_message.h"
#include "kelo/log_receiver.h"
#include "kelo/log_stream.h"
#include "kelo/singleton.h"
#include "kelo/threading/thread.h"
#include "kelo/token_bucket.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace kelo {

class log_manager;
template <>
struct singleton_destroy_last<log_manager> {
    static constexpr bool value = true;
};

// The one intake of every log message of the process, and its writer.
//
// log() only queues. Logging starts nothing: the process-wide manager is
// made by the first message, and its writer thread and remote log network
// run only once the program asks for them, so libraries and their tests may
// log freely without threads, files or ports. The program, at start, before
// anything logs:
//
//     system_tools::make_directory("./logs/");
//     log_manager::set_log_directory("./logs/");
//     log_manager::instance()->start_writing();
//     network::start_remote_logging(*log_manager::instance());  // kelo/network/remote_log_receiver.h
//
// and at exit, after every other singleton it deletes itself:
// log_manager::instance()->stop(), which writes what is pending.
//
// The writer takes the pending messages once per period, echoes each line
// (kelo/log_line.h) on standard output and appends it to the log file
// (kelo/log_file.h); it begins a new file when a size check finds the file
// past max_file_size and deletes this log's own files past the retention.
//
// Lock order: the file lock, then the pending lock; the writer never holds
// both to take the pending messages.
class log_manager : public singleton<log_manager>, public threading::thread {
public:
    static constexpr std::uint64_t max_file_size = 52428800;
    static constexpr std::uint64_t size_check_interval_ms = 300000;
    static constexpr std::uint64_t expiry_scan_interval_ms = 43200000;

    // What the writer reads of time: the clock of its intervals and the
    // local date of file names and of messages from other hosts.
    struct clock {
        std::function<std::uint64_t()> system_time_ms;
        std::function<date_time()> now;
    };
    // get_system_time_ms and date_time::now.
    static clock system_clock();

    // Bounds of the intake from other hosts, so that a flood of datagrams
    // can exhaust neither memory nor disk: a sustained rate with bursts, and
    // a cap on what waits in the pending list. What they refuse is counted.
    struct remote_limits {
        double messages_per_second = 100.0;
        double message_burst = 1000.0;
        double bytes_per_second = 16384.0;
        double byte_burst = 262144.0;
        std::size_t max_pending_messages = 10000;
        std::size_t max_pending_bytes = 4194304;
    };

    // A log manager of its own, apart from instance(): tests give it a
    // clock they step and streams they read.
    log_manager(std::string file_name, std::uint32_t period_ms, clock time, std::ostream& out, std::ostream& err);
    ~log_manager() override;

    void log(const std::string& text, const log_level& level, const std::string& module, const date_time& date,
             const std::string& server_name);

    // A message another host sent, as read from its datagram, and the
    // address it came from. It is stamped with the local date and the next
    // id, its texts are put on one line (escape_control_characters) so that
    // it cannot forge local lines, and it goes through the remote limits.
    void log_remote(const log_message& received, const std::string& source_address);
    // Messages from other hosts refused by the remote limits so far.
    std::uint64_t get_remote_dropped_count() const { return remote_dropped_.load(std::memory_order_acquire); }
    void set_remote_limits(const remote_limits& limits);

    // Hands over every message accepted since the last call, oldest first.
    std::vector<log_message> take_pending();

    // Bit n records level n (for the levels the mask may filter: VERBOSE).
    bool is_level_recorded(log_level level) const;
    void set_level_recorded(log_level level, bool recorded);

    // The name local messages carry: the host name in lower case.
    const std::string& get_server_name() const { return server_name_; }

    // The folder of log files begun from now on; "./" until replaced.
    static void set_log_directory(const std::string& path);
    static std::string get_log_directory();
    // The current log file; empty before the first one was begun.
    std::string get_log_file_path() const;

    // Begins a new log file in the log folder, dated now, whose first line
    // will be "Beginning of log file.", ahead of what is pending. False when
    // it cannot be created.
    bool begin_log_file();
    // Begins the first log file and starts the writer thread. False when
    // already started, stopped, or the thread cannot be made.
    bool start_writing();
    // One cycle of the writer: the pending messages to standard output and
    // the log file, then, when their intervals have passed, the size check
    // and the expiry scan. The writer thread runs it once per period.
    void write_cycle();

    // Takes the receiver that feeds log_remote(); the manager stops it with
    // itself. False, and the receiver is stopped, once stopped.
    bool attach_receiver(std::unique_ptr<log_receiver> receiver);

    // From now on every message is dropped. Stops the receiver, lets the
    // writer write what is pending and returns when it has ended; without a
    // writer, what is pending stays for take_pending().
    void stop();
    bool is_stopped() const { return stopped_.load(std::memory_order_acquire); }

protected:
    // The flags are set before the thread starts, so a stop that comes
    // first is never missed: nothing is left to do here.
    void setup() override {}
    // The writer loop: a cycle per period until stopped, then a last one.
    void execute(void* argument) override;

private:
    friend class singleton<log_manager>;
    log_manager();

    std::string complete_module(const std::string& module) const;
    bool passes_level_filter(log_level level) const;
    // Under the pending lock; false when stopped.
    bool enqueue_locked(log_message&& message);
    // Logs how many remote messages were refused since the last report.
    void report_remote_drops();
    // Under the file lock. A new file after a rollover has its first line
    // after what was pending, which the old file did not get.
    bool begin_log_file_locked(bool ahead_of_pending);
    void write_batch_locked(const std::vector<log_message>& batch);

    const std::string root_module_ = "global";
    const std::string server_name_;
    const clock clock_;
    std::ostream& out_;
    const std::uint32_t period_ms_ = 1000;
    std::atomic<std::uint32_t> level_mask_{0};
    std::atomic<std::int64_t> next_id_{0};
    std::atomic<bool> stopped_{false};

    std::recursive_mutex pending_mutex_;
    std::vector<log_message> pending_;
    // Of the messages from other hosts in pending_.
    std::size_t pending_remote_count_ = 0;
    std::size_t pending_remote_bytes_ = 0;
    remote_limits remote_limits_;
    token_bucket remote_messages_;
    token_bucket remote_bytes_;
    std::atomic<std::uint64_t> remote_dropped_{0};
    std::atomic<std::uint64_t> remote_dropped_reported_{0};

    // The file lock: the file, the times of the last size check and scan.
    mutable std::mutex file_mutex_;
    log_file file_;
    std::uint64_t last_size_check_ms_ = 0;
    std::uint64_t last_expiry_scan_ms_ = 0;

    // Start and stop of the writer and the receiver.
    std::mutex lifecycle_mutex_;
    std::unique_ptr<log_receiver> receiver_;
    bool writer_started_ = false;
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool keep_writing_ = false;
    bool writer_finished_ = true;
};

}  // namespace kelo
