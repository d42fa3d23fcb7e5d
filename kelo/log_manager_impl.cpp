/*
 * Queues log messages under a lock and lets a writer thread put them into the file and on standard
 * output. log(), log_remote() and log_notice() build a message and meet in enqueue_locked(), which
 * applies the pending limits to the first two; write_cycle() swaps the list out and writes it in
 * pieces, so slow output does not hold up those who log. File state is under the file lock, the
 * list and its counters under the pending lock, the writer's flags under the wake lock. stop()
 * first closes the intake, then ends the receiver, then waits for the writer's last cycle.
 */
#include "kelo/log_manager.h"

#include "kelo/config_singleton.h"
#include "kelo/log_line.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"
#include "kelo/timing/time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

namespace kelo {

const char* log_level_to_string(log_level level)
{
    switch (level) {
    case log_level::info: return "INFO";
    case log_level::warning: return "WARNING";
    case log_level::error: return "ERROR";
    case log_level::debug: return "DEBUG";
    case log_level::android: return "ANDROID";
    case log_level::verbose: return "VERBOSE";
    }
    return "";
}

namespace {

constexpr std::uint64_t default_retention_days = 30;

// Every line shows it: quoted, as the machine's name may hold any bytes.
std::string make_server_name(const std::optional<std::string>& host_name)
{
    return outside_text(string_utils::to_lower(host_name ? *host_name : system_tools::get_computer_name().raw()))
        .quoted();
}

// What a message costs while it waits: its record and its texts.
std::size_t pending_size(const log_message& message)
{
    // The record counts as well as the texts, so that a flood of empty messages also reaches the
    // byte limit.
    return sizeof(log_message) + message.module.size() + message.message.size() + message.server_name.size() +
           message.source.size();
}

log_manager::clock complete_clock(log_manager::clock time)
{
    const log_manager::clock system = log_manager::system_clock();
    if (!time.system_time_ms)
        time.system_time_ms = system.system_time_ms;
    if (!time.now)
        time.now = system.now;
    return time;
}

// The log folder of the process. Never destroyed: a log manager may still
// begin a file while static objects go.
struct log_folder {
    std::mutex mutex;
    std::string path = "./";
};

log_folder& get_log_folder()
{
    static log_folder* folder = new log_folder();
    return *folder;
}

// Whether an interval has passed between two readings of the clock; a clock
// that stepped back has not let it pass.
bool has_passed(std::uint64_t now, std::uint64_t since, std::uint64_t interval, bool strictly)
{
    // The unsigned difference wraps and the cast turns it back into a signed one: now 900 and
    // since 1000 give -100, which passes no interval. Strictly, 300000 of 300000 ms is not enough
    // and 300001 is.
    const auto elapsed = static_cast<std::int64_t>(now - since);
    const auto limit = static_cast<std::int64_t>(interval);
    return strictly ? elapsed > limit : elapsed >= limit;
}

}  // namespace

log_manager::clock log_manager::system_clock()
{
    return {[] { return get_system_time_ms(); }, [] { return date_time::now(); }};
}

log_manager::log_manager() : log_manager("log.txt", 1000, system_clock(), std::cout, std::cerr) {}

// Bases and members are initialised in declaration order, whatever the order written here: the
// thread name reads file_name before file_ moves from it, and remote_limits_ has its defaults
// before the buckets read them.
log_manager::log_manager(std::string file_name, std::uint32_t period_ms, clock time, std::ostream& out,
                         std::ostream& err, std::optional<std::string> host_name)
    : threading::thread("log_file: " + file_name), server_name_(make_server_name(host_name)),
      clock_(complete_clock(std::move(time))), out_(out), period_ms_(period_ms),
      remote_messages_(remote_limits_.messages_per_second, remote_limits_.message_burst),
      remote_bytes_(remote_limits_.bytes_per_second, remote_limits_.byte_burst), file_(std::move(file_name), out, err)
{
    // Every level, then VERBOSE off: nothing records VERBOSE unless asked to.
    level_mask_.store(63u & ~(1u << 5));
}

log_manager::~log_manager()
{
    stop();
}

bool log_manager::passes_level_filter(log_level level) const
{
    const auto value = static_cast<std::int32_t>(level);
    // DEBUG is dropped whatever the mask says, and the mask is asked for VERBOSE alone: clearing
    // the bit of INFO does not stop INFO messages.
    if (level == log_level::debug || value < 0 || value > 5)
        return false;
    return level != log_level::verbose || is_level_recorded(level);
}

void log_manager::log(const std::string& text, const log_level& level, const std::string& module,
                      const date_time& date, const std::string& server_name)
{
    if (!passes_level_filter(level) || is_stopped())
        return;

    log_message message;
    message.date = date;
    message.module = complete_module(module);
    message.level = level;
    message.message = text;
    message.server_name = server_name.empty() ? server_name_ : server_name;

    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    if (enqueue_locked(std::move(message), true) == intake::full)
        dropped_.fetch_add(1, std::memory_order_acq_rel);
}

bool log_manager::log_notice(const std::string& text, log_level level, const date_time& date)
{
    log_message message;
    message.date = date;
    message.module = root_module_;
    message.level = level;
    message.message = text;
    message.server_name = server_name_;
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    return enqueue_locked(std::move(message), false) == intake::accepted;
}

void log_manager::log_remote(const log_message& received, const std::string& source_address)
{
    if (!passes_level_filter(received.level) || is_stopped())
        return;

    log_message message;
    message.date = clock_.now();
    message.module = complete_module(outside_text(received.module).quoted());
    message.level = received.level;
    message.message = outside_long_text(received.message).quoted();
    message.server_name = received.server_name.empty() ? server_name_ : outside_text(received.server_name).quoted();
    message.source = outside_text(source_address).quoted();
    // Neither the record nor the source is counted, so this is less than the pending_size() of the
    // same message; the two byte limits measure differently.
    const std::size_t bytes = message.module.size() + message.message.size() + message.server_name.size();
    const std::uint64_t now = clock_.system_time_ms();

    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    const bool fits = pending_remote_count_ < remote_limits_.max_pending_messages &&
                      pending_remote_bytes_ + bytes <= remote_limits_.max_pending_bytes;
    const auto units = static_cast<double>(bytes);
    // Both buckets are asked before either is charged, and they are charged only once the message
    // is queued. A refusal by one therefore costs no tokens in the other.
    if (!fits || !remote_messages_.can_take(1.0, now) || !remote_bytes_.can_take(units, now)) {
        remote_dropped_.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    const intake result = enqueue_locked(std::move(message), true);
    if (result == intake::full)
        remote_dropped_.fetch_add(1, std::memory_order_acq_rel);
    if (result != intake::accepted)
        return;
    remote_messages_.take(1.0, now);
    remote_bytes_.take(units, now);
    ++pending_remote_count_;
    pending_remote_bytes_ += bytes;
}

log_manager::intake log_manager::enqueue_locked(log_message&& message, bool from_outside)
{
    // Tested under the lock that stop() sets it under: a message is either
    // in the list the last write takes, or dropped. The manager's own
    // notices still go in, so the last write tells what the caps refused.
    if (from_outside && is_stopped())
        return intake::stopped;
    const std::size_t bytes = pending_size(message);
    // The clamp keeps the unsigned subtraction from wrapping when the limit was lowered below what
    // already waits: with 5000000 bytes pending and a new limit of 1000000 the room is 0, not a
    // huge number. With 8388000 pending under the default 8388608, a message of 608 bytes still
    // fits and one of 609 does not.
    if (from_outside && (pending_.size() >= pending_limits_.max_messages ||
                         bytes > pending_limits_.max_bytes - std::min(pending_bytes_, pending_limits_.max_bytes)))
        return intake::full;
    // Ids follow the order of the list.
    message.id = next_id_.fetch_add(1, std::memory_order_relaxed);
    pending_.push_back(std::move(message));
    pending_bytes_ += bytes;
    return intake::accepted;
}

void log_manager::set_pending_limits(const pending_limits& limits)
{
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    pending_limits_ = limits;
}

std::size_t log_manager::get_pending_bytes() const
{
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    return pending_bytes_;
}

void log_manager::set_remote_limits(const remote_limits& limits)
{
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    remote_limits_ = limits;
    remote_messages_ = token_bucket(limits.messages_per_second, limits.message_burst);
    remote_bytes_ = token_bucket(limits.bytes_per_second, limits.byte_burst);
}

std::string log_manager::complete_module(const std::string& module) const
{
    if (module.empty())
        return root_module_;
    // "net" becomes "global.net", while "global.net" stays as it is.
    if (module.compare(0, root_module_.size(), root_module_) == 0)
        return module;
    return root_module_ + "." + module;
}

std::vector<log_message> log_manager::take_pending()
{
    std::vector<log_message> taken;
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    // The swap takes constant time, so loggers are held up briefly however long the list is. The
    // counters describe the list and must go to zero under the same lock.
    taken.swap(pending_);
    pending_bytes_ = 0;
    pending_remote_count_ = 0;
    pending_remote_bytes_ = 0;
    return taken;
}

bool log_manager::is_level_recorded(log_level level) const
{
    const auto bit = static_cast<std::int32_t>(level);
    if (bit < 0 || bit >= 32)
        return false;
    // VERBOSE is bit 5: the initial mask 31 shifted right by 5 gives 0, not recorded.
    return (level_mask_.load(std::memory_order_relaxed) >> bit) & 1u;
}

void log_manager::set_level_recorded(log_level level, bool recorded)
{
    const auto bit = static_cast<std::int32_t>(level);
    if (bit < 0 || bit >= 32)
        return;
    if (recorded)
        level_mask_.fetch_or(1u << bit);
    else
        level_mask_.fetch_and(~(1u << bit));
}

void log_manager::set_log_directory(const std::string& path)
{
    log_folder& folder = get_log_folder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    folder.path = path;
}

std::string log_manager::get_log_directory()
{
    log_folder& folder = get_log_folder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    return folder.path;
}

std::string log_manager::get_log_file_path() const
{
    std::lock_guard<std::mutex> lock(file_mutex_);
    return file_.get_path();
}

bool log_manager::begin_log_file()
{
    std::lock_guard<std::mutex> lock(file_mutex_);
    return begin_log_file_locked(true);
}

bool log_manager::begin_log_file_locked(bool ahead_of_pending)
{
    std::uint64_t retention = default_retention_days;
    if (const config_singleton* config = config_singleton::instance())
        retention = config->get_log_retention_days();
    const date_time start = clock_.now();
    if (!file_.begin(get_log_directory(), start, retention))
        return false;
    // The pending lock is recursive: nothing slips in between the log and the move.
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    // The rotation moves the last entry to the front: a, b, notice becomes notice, a, b. The
    // notice keeps its id, which is higher than those now behind it.
    if (log_notice("Beginning of log file.", log_level::info, start) && ahead_of_pending)
        std::rotate(pending_.begin(), pending_.end() - 1, pending_.end());
    return true;
}

bool log_manager::start_writing()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    // writer_started_ stays true after a stop, but a failed thread start leaves it false, so that
    // a further try is possible.
    if (writer_started_ || is_stopped())
        return false;
    // A failure here does not keep the writer from starting: lines still go to standard output.
    begin_log_file();
    {
        std::lock_guard<std::mutex> lock(wake_mutex_);
        // Set before the thread exists. Set afterwards, the writer could find keep_writing_ false
        // and end, and the late writer_finished_ = false would then make stop() wait forever.
        keep_writing_ = true;
        writer_finished_ = false;
    }
    start(nullptr);
    if (!is_running()) {
        std::lock_guard<std::mutex> lock(wake_mutex_);
        keep_writing_ = false;
        // No thread will run the finish guard, so the flag is put back here; otherwise stop()
        // would wait forever.
        writer_finished_ = true;
        return false;
    }
    writer_started_ = true;
    return true;
}

void log_manager::report_drops()
{
    const auto report = [this](const std::atomic<std::uint64_t>& count, std::atomic<std::uint64_t>& reported,
                               const char* what) {
        const std::uint64_t now = count.load(std::memory_order_acquire);
        // With 12 refused so far and 5 already told, the line reports 7; the exchange marks 12 as
        // told, so the next call stays silent unless more are refused.
        const std::uint64_t before = reported.exchange(now, std::memory_order_acq_rel);
        if (now > before)
            log_notice(std::to_string(now - before) + what, log_level::warning, clock_.now());
    };
    report(dropped_, dropped_reported_, " log messages were dropped: over the pending limit.");
    report(remote_dropped_, remote_dropped_reported_,
           " log messages from other hosts were dropped: over the rate or pending limit.");
}

void log_manager::write_cycle()
{
    // Before the pending list is taken, so that the report is written in this same cycle.
    report_drops();
    const std::vector<log_message> batch = take_pending();
    std::vector<std::string> expired;
    {
        std::lock_guard<std::mutex> lock(file_mutex_);
        if (!batch.empty())
            write_batch_locked(batch);
        const std::uint64_t now = clock_.system_time_ms();
        if (has_passed(now, last_expiry_scan_ms_, expiry_scan_interval_ms, false)) {
            last_expiry_scan_ms_ = now;
            expired = file_.find_expired();
        }
    }
    // Removing files needs no lock; one that cannot go stays.
    for (const auto& path : expired)
        system_tools::remove_file(path);
}

void log_manager::write_batch_locked(const std::vector<log_message>& batch)
{
    std::string text;
    std::size_t lines = 0;
    for (const auto& message : batch) {
        text += make_log_line(message);
        text += '\n';
        ++lines;
        // Tested after a whole line has been added, so a piece never splits a line and passes
        // 65536 bytes by less than the length of its last line.
        if (text.size() >= write_piece_bytes) {
            write_piece_locked(text, lines);
            text.clear();
            lines = 0;
        }
    }
    if (!text.empty())
        write_piece_locked(text, lines);

    if (lines_not_echoed_ > 0) {
        out_ << lines_not_echoed_ << " log lines written after the stop went to the log file only." << std::endl;
        lines_not_echoed_ = 0;
    }

    // Another writer may append to the same file: now and then its true size
    // is read instead of trusting what this one wrote.
    const std::uint64_t now = clock_.system_time_ms();
    if (has_passed(now, last_size_check_ms_, size_check_interval_ms, true)) {
        last_size_check_ms_ = now;
        file_.measure_size();
        roll_over_if_full_locked();
    }
}

void log_manager::write_piece_locked(const std::string& text, std::size_t lines)
{
    // A file that filled up within its own second is left now that one has passed.
    roll_over_if_full_locked();
    // The file first: it is the record, and standard output may be slow.
    file_.append(text);
    // Checked again here so that a big batch moves on to a new file between pieces rather than
    // running far past the limit.
    roll_over_if_full_locked();
    if (!may_echo_locked()) {
        lines_not_echoed_ += lines;
        return;
    }
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
}

bool log_manager::may_echo_locked()
{
    if (!is_stopped())
        return true;
    const std::uint64_t now = clock_.system_time_ms();
    // The deadline is fixed the first time a stop is seen: seen at 5000 it is 6000, so a piece at
    // 5999 is still echoed and one at 6000 is not.
    if (!echo_deadline_ms_)
        echo_deadline_ms_ = now + stop_echo_ms;
    return !has_passed(now, *echo_deadline_ms_, 0, false);
}

void log_manager::roll_over_if_full_locked()
{
    // A file of exactly 52428800 bytes is not yet full. The known size is compared, so the usual
    // case ends here without building a path.
    if (file_.get_size() <= max_file_size)
        return;
    // Names go by the second: a file filled within the second it was begun
    // is followed by the next one a second later, never begun again.
    if (file_.make_file_path(get_log_directory(), clock_.now()) == file_.get_path())
        return;
    begin_log_file_locked(false);
}

void log_manager::execute(void*)
{
    // However the loop ends, stop() learns that the writer is done.
    struct finish_guard {
        log_manager& manager;
        ~finish_guard()
        {
            // Notifying under the lock keeps stop() from going on before notify_all() has
            // returned.
            std::lock_guard<std::mutex> lock(manager.wake_mutex_);
            manager.writer_finished_ = true;
            manager.wake_.notify_all();
        }
    } finish{*this};

    // Declared after the guard and so destroyed before it: if the loop is left by an exception
    // with the lock held, the guard can still take the mutex.
    std::unique_lock<std::mutex> lock(wake_mutex_);
    while (keep_writing_) {
        // The cycle takes the file and pending locks, which the order forbids while the wake lock
        // is held; stop() can also clear the flag meanwhile.
        lock.unlock();
        write_cycle();
        lock.lock();
        // stop() wakes the writer at once rather than after the period.
        wake_.wait_for(lock, std::chrono::milliseconds(period_ms_), [this] { return !keep_writing_; });
    }
    lock.unlock();
    // What was logged before stop.
    write_cycle();
}

bool log_manager::attach_receiver(std::unique_ptr<log_receiver> receiver)
{
    if (!receiver)
        return false;
    std::unique_ptr<log_receiver> previous;
    {
        std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
        // stop() sets the flag under the same lifecycle lock, so a receiver is either attached in
        // time for stop() to end it or turned away here.
        if (!is_stopped()) {
            previous = std::move(receiver_);
            receiver_ = std::move(receiver);
        }
    }
    if (previous)
        previous->stop();
    if (!receiver)
        return true;
    receiver->stop();
    return false;
}

void log_manager::stop()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    {
        std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
        stopped_.store(true, std::memory_order_release);
    }
    // Messages the receiver is delivering now are dropped; none come later.
    if (receiver_) {
        // The pending lock is free by now; held, it would block a receiver thread inside
        // log_remote(), and stopping the receiver would wait for that thread forever.
        receiver_->stop();
        receiver_.reset();
    }
    {
        std::unique_lock<std::mutex> lock(wake_mutex_);
        keep_writing_ = false;
        wake_.notify_all();
        // writer_finished_ starts out true, so without a writer this returns at once.
        wake_.wait(lock, [this] { return writer_finished_; });
    }
    release();
}

namespace detail {

void log_text(const std::string& text, log_level level, const std::string& module)
{
    if (log_manager* manager = log_manager::instance()) {
        // The date is taken here, so a line shows when it was logged, not when the writer got to
        // it.
        manager->log(text, level, module, date_time::now(), std::string());
        return;
    }
    // Only while the log manager itself is being built; after shutdown messages are lost.
    if (!singletons_closed() && level != log_level::debug && level != log_level::verbose)
        std::fprintf(stderr, "[%s] %s\n", log_level_to_string(level), text.c_str());
}

}  // namespace detail

}  // namespace kelo
