#include "kelo/monitoring/profiler_network_manager.h"

#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/timing/time.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace kelo::monitoring {

namespace {

// The local header keeps each profiler's own enabled flag; the sent text
// also asks for an enabled parent.
std::shared_ptr<profiler_header_node> header_tree_of(const tree_snapshot& tree)
{
    std::shared_ptr<profiler_header_node> root;
    // The nodes still waiting for children, with how many they wait for.
    std::vector<std::pair<profiler_header_node*, std::uint32_t>> parents;
    for (const tree_snapshot::entry& entry : tree.entries) {
        auto node = std::make_shared<profiler_header_node>();
        node->name = entry.node->get_profiler().get_name();
        node->active = entry.state.enabled;
        node->children.reserve(entry.child_count);
        profiler_header_node* made = node.get();
        if (parents.empty()) {
            root = std::move(node);
        } else {
            parents.back().first->children.push_back(std::move(node));
            --parents.back().second;
        }
        while (!parents.empty() && parents.back().second == 0)
            parents.pop_back();
        if (entry.child_count > 0)
            parents.push_back({made, entry.child_count});
    }
    return root;
}

// Copies of every indexed profiler of the tree, root included, in ascending
// id order.
void add_frame_profilers(const tree_snapshot& tree, std::vector<std::shared_ptr<profiler>>& out)
{
    const std::size_t first = out.size();
    for (const tree_snapshot::entry& entry : tree.entries) {
        if (entry.indexed)
            out.push_back(std::make_shared<profiler>(entry.node->get_profiler(), entry.state));
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const auto& a, const auto& b) { return a->get_id() < b->get_id(); });
}

using message_writer = bool (*)(const std::vector<tree_snapshot>&, const std::string&, std::ostream&,
                                std::uint64_t);

struct local_message {
    std::shared_ptr<profiler_message> message;
    // What goes out; empty when this host sends to nobody or the text could
    // not be written.
    std::string text;
};

// A message of this host and its text, both made from one snapshot of the
// trees taken while no thread comes or goes.
local_message make_local_message(std::uint32_t kind, const network::mesh_network& mesh,
                                 const shared_thread_map& threads,
                                 const std::function<void(const tree_snapshot&, profiler_message&)>& add_thread,
                                 message_writer write)
{
    local_message local;
    local.message = std::make_shared<profiler_message>();
    profiler_message& message = *local.message;
    message.msg_type = kind;
    message.host = mesh.get_server_name();
    message.timestamp = get_system_time_ms();
    const bool sending = mesh.is_sending();

    std::vector<tree_snapshot> snapshots;
    {
        const auto threads_lock = threads.lock();
        snapshots = take_snapshots(threads.get_threads());
    }
    for (const tree_snapshot& tree : snapshots)
        add_thread(tree, message);
    if (sending) {
        std::ostringstream out;
        if (write(snapshots, message.host, out, message.timestamp))
            local.text = out.str();
    }
    return local;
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
        // The mesh first: the timers' first runs come at once, and what they
        // send must find it running.
        mesh_network_.start();
        if (timers) {
            frame_timer_.stop_timer();
            frame_timer_.start_timer();
            header_timer_.stop_timer();
            header_timer_.start_timer();
        }
    } catch (...) {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            running_ = false;
        }
        frame_timer_.stop_timer();
        header_timer_.stop_timer();
        mesh_network_.stop();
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
    local_message local = make_local_message(
        profiler_message::frame_kind, mesh_network_, *threads_,
        [](const tree_snapshot& tree, profiler_message& message) { add_frame_profilers(tree, message.frame_profilers); },
        &serialize_frame);
    // Before the tick: listeners see the statistics of the period it closes.
    frame_ready(message_ptr(std::move(local.message)));
    send(local.text, "frame");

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
    local_message local = make_local_message(
        profiler_message::header_kind, mesh_network_, *threads_,
        [](const tree_snapshot& tree, profiler_message& message) {
            message.root.children.push_back(header_tree_of(tree));
        },
        &serialize_header);
    header_ready(message_ptr(std::move(local.message)));
    send(local.text, "header");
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
    auto message =
        datagram_reader_.read(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)),
                              source);
    if (!message)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // One datagram carries one message: each is the newest of its kind.
    if (message->msg_type == profiler_message::frame_kind)
        frame_ready(message_ptr(std::move(message)));
    else if (message->msg_type == profiler_message::header_kind)
        header_ready(message_ptr(std::move(message)));
}

}  // namespace kelo::monitoring
