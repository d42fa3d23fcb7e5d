#include "kelo/monitoring/profiler_network_manager.h"

#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/timing/time.h"

#include <sstream>
#include <string>

namespace kelo::monitoring {

namespace {

// The local header keeps each profiler's own enabled flag; the sent text
// also asks for an enabled parent.
std::shared_ptr<profiler_header_node> header_node_of(const profiler_node& node)
{
    auto result = std::make_shared<profiler_header_node>();
    const profiler& timed = node.get_profiler();
    result->name = timed.get_name();
    result->active = timed.is_enabled();
    result->children.reserve(node.get_children().size());
    for (const auto& [id, child] : node.get_children())
        result->children.push_back(header_node_of(*child));
    return result;
}

}  // namespace

profiler_network_manager::profiler_network_manager(std::shared_ptr<shared_thread_map> threads)
    : threads_(threads ? std::move(threads) : std::make_shared<shared_thread_map>())
{
    header_timer_.set_interval(header_interval_ms);
    header_timer_.set_name(header_timer_name);
    header_timer_.set_callback([this] { run_header_job(); });
    frame_timer_.set_name(frame_timer_name);
    frame_timer_.set_callback([this] { run_frame_job(); });
    mesh_network_.set_multicast_ip(default_multicast_group);
    mesh_network_.set_buffer_size(datagram_buffer_size);
    datagram_connection_ = mesh_network_.datagram_received.connect(
        [this](const std::uint8_t* data, std::int64_t size, const network::datagram_source& source) {
            on_datagram(data, size, source);
        });
}

profiler_network_manager::~profiler_network_manager()
{
    // The jobs use the mesh and the thread map: both timers end before them.
    datagram_connection_.reset();
    frame_timer_.stop_timer();
    header_timer_.stop_timer();
    mesh_network_.stop();
}

void profiler_network_manager::set_running(bool value)
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    bool timers = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (running_ == value)
            return;
        // Set before the timers start: the frame job's first run comes at once.
        running_ = value;
        timers = timers_enabled_;
    }
    // Stopping joins threads whose jobs take the manager's lock: not under it.
    if (!value) {
        frame_timer_.stop_timer();
        header_timer_.stop_timer();
        mesh_network_.stop();
        return;
    }
    try {
        if (timers) {
            frame_timer_.stop_timer();
            frame_timer_.start_timer();
            header_timer_.stop_timer();
            header_timer_.start_timer();
        }
        mesh_network_.start();
    } catch (...) {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            running_ = false;
        }
        frame_timer_.stop_timer();
        header_timer_.stop_timer();
        throw;
    }
}

bool profiler_network_manager::is_running() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return running_;
}

void profiler_network_manager::set_intervals(std::uint32_t frame_ms, std::uint32_t header_ms)
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    frame_timer_.set_interval(frame_ms);
    header_timer_.set_interval(header_ms);
}

void profiler_network_manager::set_timers_enabled(bool value)
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    timers_enabled_ = value;
}

void profiler_network_manager::run_frame_job()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A run that comes after a stop began but before its timer ended.
    if (!running_)
        return;

    auto message = std::make_shared<profiler_message>();
    message->msg_type = profiler_message::frame_kind;
    message->host = mesh_network_.get_server_name();
    message->timestamp = get_system_time_ms();
    const bool sending = mesh_network_.is_sending();
    std::string text;
    {
        // No thread comes or goes while the trees are walked.
        const auto threads_lock = threads_->lock();
        const thread_map& threads = threads_->get_threads();
        for (const auto& [thread_id, data] : threads) {
            if (data)
                data->copy_profilers(message->frame_profilers);
        }
        if (sending) {
            std::ostringstream out;
            if (serialize_frame(threads, message->host, out, message->timestamp))
                text = out.str();
        }
    }
    // Before the tick: listeners see the statistics of the period it closes.
    frame_ready(message_ptr(std::move(message)));
    send(text, "frame");

    bool purge = false;
    if (++tick_count_ >= ticks_per_purge) {
        tick_count_ = 0;
        purge = true;
    }
    tick(purge);
}

void profiler_network_manager::run_header_job()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto message = std::make_shared<profiler_message>();
    message->msg_type = profiler_message::header_kind;
    message->host = mesh_network_.get_server_name();
    message->timestamp = get_system_time_ms();
    const bool sending = mesh_network_.is_sending();
    std::string text;
    {
        const auto threads_lock = threads_->lock();
        const thread_map& threads = threads_->get_threads();
        for (const auto& [thread_id, data] : threads) {
            if (!data || !data->get_root())
                continue;
            const auto tree_lock = data->lock();
            message->root.children.push_back(header_node_of(*data->get_root()));
        }
        if (sending) {
            std::ostringstream out;
            if (serialize_header(threads, message->host, out, message->timestamp))
                text = out.str();
        }
    }
    header_ready(message_ptr(std::move(message)));
    send(text, "header");
}

void profiler_network_manager::send(const std::string& text, const char* kind)
{
    if (text.empty())
        return;
    // The receivers would drop it; the sender would fail on every period.
    if (text.size() > max_datagram_payload) {
        log_rate_limited(oversized_, log_level::error,
                         std::string("Profiler: ") + kind + " message of " + std::to_string(text.size()) +
                             " bytes is larger than one datagram (" + std::to_string(max_datagram_payload) +
                             " bytes) - Not sent.",
                         static_cast<std::int64_t>(get_system_time_ms()));
        return;
    }
    mesh_network_.send(text.data(), text.size());
}

void profiler_network_manager::on_datagram(const std::uint8_t* data, std::int64_t size,
                                           const network::datagram_source& source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto message = std::make_shared<profiler_message>();
    const std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    if (!deserialize(text, *message, decode_rejections_, static_cast<std::int64_t>(get_system_time_ms())))
        return;
    if (!is_from_its_host(*message, source))
        return;
    // One datagram carries one message: each is the newest of its kind.
    if (message->msg_type == profiler_message::frame_kind)
        frame_ready(message_ptr(std::move(message)));
    else if (message->msg_type == profiler_message::header_kind)
        header_ready(message_ptr(std::move(message)));
}

bool profiler_network_manager::is_from_its_host(const profiler_message& message,
                                                const network::datagram_source& source)
{
    // A mesh without a host table knows no sender by name: the message's
    // own host is all there is.
    if (source.host_name.empty() || message.host == source.host_name)
        return true;
    log_rate_limited(forged_hosts_, log_level::warning,
                     "Profiler: message from " + source.address + " (host \"" + source.host_name +
                         "\") names the host \"" + message.host + "\" - Dropped.",
                     static_cast<std::int64_t>(get_system_time_ms()));
    return false;
}

}  // namespace kelo::monitoring
