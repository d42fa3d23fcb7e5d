#pragma once

#include "kelo/date_time.h"
#include "kelo/log_file.h"
#include "kelo/log_level.h"
#include "kelo/log_message.h"
#include "kelo/log_receiver.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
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
#include <optional>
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
// The writer takes the pending messages once per period, appends their lines
// (kelo/log_line.h) to the log file (kelo/log_file.h) and echoes them on
// standard output, a piece of at most about write_piece_bytes at a time; it
// begins a new file as soon as the file has grown past max_file_size, and
// deletes this log's own files past the retention.
//
// Nothing grows without bound: what waits is capped (pending_limits; remote
// messages also by remote_limits), and what the caps refuse is counted and
// told once in the next batch. A stop is prompt: the last batch is at most
// the caps, and once stop_echo_ms have passed after the stop the rest goes to
// the file only, so a slow standard output does not hold the program.
//
// Locks, always taken in this order (a lock is never taken while one later
// in the list is held):
//  1. the lifecycle lock: start_writing, attach_receiver and stop; stop
//     stops the receiver (joining its threads) while holding it, so the
//     receiver's threads must never take it (they only call log_remote);
//  2. the file lock: the file, the size and expiry times, the echo after a
//     stop; inside it the log folder's lock and the settings' lock are taken
//     and released (beginning a file);
//  3. the pending lock: the pending list, the caps and rate buckets; it may
//     be taken inside the file lock (beginning a file queues its first line,
//     and what the file's helpers log is queued), and the writer takes the
//     pending list holding no other lock;
//  4. the wake lock: the writer's flags and its period wait; no other lock
//     is ever taken while it is held.
// The writer thread is an implementation detail: it is not reachable
// through this class.
class log_manager : public singleton<log_manager>, private threading::thread {
public:
    static constexpr std::uint64_t max_file_size = 52428800;
    static constexpr std::uint64_t size_check_interval_ms = 300000;
    static constexpr std::uint64_t expiry_scan_interval_ms = 43200000;
    // The writer appends and echoes its text in pieces of about this size
    // (a piece ends after the line that reaches it), so the text it builds
    // stays small and a file is looked at between pieces.
    static constexpr std::size_t write_piece_bytes = 65536;
    // How long after a stop standard output still gets the lines; later
    // ones go to the file only.
    static constexpr std::uint64_t stop_echo_ms = 1000;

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

    // Bounds of everything that waits for the writer, local messages and
    // those from other hosts alike: a message that would pass one is dropped
    // and counted. A message bigger than max_bytes never passes.
    struct pending_limits {
        std::size_t max_messages = 20000;
        // The texts of the messages and their records.
        std::size_t max_bytes = 8388608;
    };

    // A log manager of its own, apart from instance(): tests give it a
    // clock they step, streams they read and, when they want, the host name
    // (the computer's name when none is given).
    log_manager(std::string file_name, std::uint32_t period_ms, clock time, std::ostream& out, std::ostream& err,
                std::optional<std::string> host_name = std::nullopt);
    ~log_manager() override;

    void log(const std::string& text, const log_level& level, const std::string& module, const date_time& date,
             const std::string& server_name);

    // A message another host sent, as read from its datagram, and the
    // address it came from. It is stamped with the local date and the next
    // id, its texts are quoted as one line of UTF-8 each (as outside_text:
    // the text as a long one, to max_remote_text bytes, the names as names)
    // so that it cannot forge local lines, and it goes through the remote
    // limits.
    void log_remote(const log_message& received, const std::string& source_address);
    static constexpr std::size_t max_remote_text = quoted_long_text_limit;
    // Messages from other hosts refused by the remote limits so far.
    std::uint64_t get_remote_dropped_count() const { return remote_dropped_.load(std::memory_order_acquire); }
    void set_remote_limits(const remote_limits& limits);
    // Messages of this host refused by the pending limits so far.
    std::uint64_t get_dropped_count() const { return dropped_.load(std::memory_order_acquire); }
    void set_pending_limits(const pending_limits& limits);
    // What the messages waiting for the writer cost, as pending_limits counts it.
    std::size_t get_pending_bytes() const;

    // Hands over every message accepted since the last call, oldest first.
    std::vector<log_message> take_pending();

    // Bit n records level n (for the levels the mask may filter: VERBOSE).
    bool is_level_recorded(log_level level) const;
    void set_level_recorded(log_level level, bool recorded);

    // The name local messages carry: the host name in lower case, quoted.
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
    // Whether the writer thread runs: from start_writing until stop.
    bool is_writing() const { return is_running(); }
    // One cycle of the writer: the pending messages to the log file and
    // standard output, a new file whenever the current one is past the
    // limit, then, when its interval has passed, the expiry scan. The writer
    // thread runs it once per period.
    void write_cycle();

    // Takes the receiver that feeds log_remote(); the manager stops it with
    // itself. False, and the receiver is stopped, once stopped.
    bool attach_receiver(std::unique_ptr<log_receiver> receiver);

    // From now on every message is dropped. Stops the receiver, lets the
    // writer write what is pending and returns when it has ended; without a
    // writer, what is pending stays for take_pending().
    void stop();
    bool is_stopped() const { return stopped_.load(std::memory_order_acquire); }

private:
    friend class singleton<log_manager>;
    log_manager();

    // The flags are set before the thread starts, so a stop that comes
    // first is never missed: nothing is left to do here.
    void setup() override {}
    // The writer loop: a cycle per period until stopped, then a last one.
    void execute(void* argument) override;

    enum class intake { accepted, stopped, full };

    std::string complete_module(const std::string& module) const;
    bool passes_level_filter(log_level level) const;
    // Under the pending lock. A message from outside must come before the
    // stop and fit the pending limits.
    intake enqueue_locked(log_message&& message, bool from_outside);
    // The manager's own few lines (a file's first line, the drop reports):
    // refused neither by the limits nor by a stop, so that what they tell
    // is not lost.
    bool log_notice(const std::string& text, log_level level, const date_time& date);
    // Logs how many messages were refused since the last report.
    void report_drops();
    // Under the file lock. A new file after a rollover has its first line
    // after what was pending, which the old file did not get.
    bool begin_log_file_locked(bool ahead_of_pending);
    void write_batch_locked(const std::vector<log_message>& batch);
    void write_piece_locked(const std::string& text, std::size_t lines);
    // Whether standard output still gets lines: always until a stop, then
    // until stop_echo_ms have passed since the writer first saw it.
    bool may_echo_locked();
    // A new file when the current one has grown past the limit and the new
    // name differs from the current one (else at the next chance).
    void roll_over_if_full_locked();

    const std::string root_module_ = "global";
    const std::string server_name_;
    const clock clock_;
    std::ostream& out_;
    const std::uint32_t period_ms_ = 1000;
    std::atomic<std::uint32_t> level_mask_{0};
    std::atomic<std::int64_t> next_id_{0};
    std::atomic<bool> stopped_{false};

    mutable std::recursive_mutex pending_mutex_;
    std::vector<log_message> pending_;
    // Of all messages in pending_, records included.
    std::size_t pending_bytes_ = 0;
    pending_limits pending_limits_;
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> dropped_reported_{0};
    // Of the messages from other hosts in pending_.
    std::size_t pending_remote_count_ = 0;
    std::size_t pending_remote_bytes_ = 0;
    remote_limits remote_limits_;
    token_bucket remote_messages_;
    token_bucket remote_bytes_;
    std::atomic<std::uint64_t> remote_dropped_{0};
    std::atomic<std::uint64_t> remote_dropped_reported_{0};

    // The file lock: the file, the times of the last size check and scan,
    // the echo after a stop.
    mutable std::mutex file_mutex_;
    log_file file_;
    std::uint64_t last_size_check_ms_ = 0;
    std::uint64_t last_expiry_scan_ms_ = 0;
    // Set when the writer first meets a stop: the end of the echo.
    std::optional<std::uint64_t> echo_deadline_ms_;
    // Lines of the batch being written that standard output did not get.
    std::size_t lines_not_echoed_ = 0;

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
