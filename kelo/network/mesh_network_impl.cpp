/*
 * Runs one sending and one receiving thread around a host table. send queues a text, which
 * sender_loop takes out and sends to the group or to targets_; receiver_loop reads datagrams, asks
 * accept_source and emits those that pass. Each start copies the settings into a run_config, so a
 * new port, group or table stops a running mesh and starts it again. targets_changed makes
 * collect_targets and decide_group work out the targets and the group membership again while the
 * threads go on.
 */
#include "kelo/network/mesh_network.h"

#include "kelo/log_stream.h"
#include "kelo/network/address_resolver.h"
#include "kelo/network/ipv4_address.h"
#include "kelo/outside_text.h"
#include "kelo/network/socket_error.h"
#include "kelo/rate_limiter.h"

#include <algorithm>
#include <limits>

namespace kelo::network {

namespace {

// The dotted address of a host's name or address; empty when it has none.
std::string resolved_address(const std::string& address)
{
    const auto found = resolve_ipv4(address);
    return found ? ipv4_to_string(*found) : std::string();
}

// The canonical dotted form, or empty for text that is no address.
std::string canonical_address(const std::string& address)
{
    const auto parsed = parse_ipv4(address);
    return parsed ? ipv4_to_string(*parsed) : std::string();
}

// Larger sizes are cut to the signed 32-bit maximum: 3000000000 becomes 2147483647 instead of a
// negative number.
std::int32_t to_socket_size(std::uint64_t size)
{
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(size, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

mesh_network::mesh_network(std::uint16_t port) : port_(port) {}

// Joins both threads while the members they use still exist; destroying a joinable std::thread
// would end the program.
mesh_network::~mesh_network()
{
    stop();
}

// The lifecycle mutex is not recursive, so methods that already hold it call start_locked and
// stop_locked directly.
void mesh_network::start()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    start_locked();
}

bool mesh_network::stop()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    return stop_locked();
}

void mesh_network::start_locked()
{
    if (running_.load(std::memory_order_acquire))
        return;

    run_config config;
    {
        // get_address takes this lock a second time, which works because it is recursive. Group
        // and local address come from the same state of the table.
        std::lock_guard<std::recursive_mutex> lock(main_mutex_);
        config.group = multicast_address_;
        config.local_address = get_address(local_server_name_);
    }
    // A look-up may wait for the name service: not under the main lock.
    // A name that does not resolve stays, so that binding to it reports.
    if (const std::string local = resolved_address(config.local_address); !local.empty())
        config.local_address = local;
    config.port = port_.load(std::memory_order_acquire);
    const std::uint64_t buffer_size = buffer_size_.load(std::memory_order_acquire);
    // The socket buffers fall back on the result of this line: with both sizes 0, both become
    // 32768; with 65536 and 0, both become 65536.
    config.buffer_size = buffer_size == 0 ? default_buffer_size : buffer_size;
    const std::uint64_t socket_buffer_size = socket_buffer_size_.load(std::memory_order_acquire);
    config.socket_buffer_size = socket_buffer_size == 0 ? config.buffer_size : socket_buffer_size;
    config.multicast_ttl = multicast_ttl_.load(std::memory_order_acquire);
    const bool multicast = !config.group.empty();
    // decide_group reads config_, so it has to be filled before the connection and the first call
    // below.
    config_ = config;

    // Texts queued while the mesh was stopping belong to the old run.
    outgoing_.clear();

    // Bound to the local host's address, so that datagrams carry the source
    // address the other hosts know this one by.
    sender_socket_ = std::make_unique<socket_udp>(socket_udp::mode_blocking);
    if (!config.local_address.empty())
        sender_socket_->bind(0, config.local_address);
    // sender_loop sends with target_mutex_ held, so a send that blocked would hold up
    // collect_targets as well.
    sender_socket_->set_socket_mode(socket_udp::mode_non_blocking);
    sender_socket_->set_send_buffer_size(to_socket_size(config.socket_buffer_size));
    if (multicast) {
        sender_socket_->set_multicast_interface(config.local_address);
        sender_socket_->set_multicast_ttl(config.multicast_ttl);
    }

    receiver_socket_ = std::make_unique<socket_udp>(socket_udp::mode_blocking);
    // Sharing has to be set before the bind it is meant for.
    receiver_socket_->set_socket_shared(true);
    // In multicast mode no address is given: a socket bound to the host's own address does not get
    // group datagrams on every system.
    receiver_socket_->bind(config.port, multicast ? std::string() : config.local_address);
    receiver_socket_->set_receive_buffer_size(to_socket_size(config.socket_buffer_size));
    {
        std::lock_guard<std::recursive_mutex> group(group_mutex_);
        // Membership belongs to a socket, and the new one has joined nothing yet.
        joined_ = false;
    }

    // Decided before the threads run, so that a started mesh already knows
    // its targets and its membership.
    targets_connection_ = targets_changed.connect([this] { collect_targets(); });
    group_connection_ = targets_changed.connect([this] { decide_group(); });
    collect_targets();
    decide_group();

    stop_sender_.store(false, std::memory_order_release);
    stop_receiver_.store(false, std::memory_order_release);
    // Set before the threads are created: if one of them fails, stop_locked must not return early
    // but join the other and release the sockets.
    running_.store(true, std::memory_order_release);
    try {
        sender_ = std::thread(&mesh_network::sender_loop, this, config);
        receiver_ = std::thread(&mesh_network::receiver_loop, this, config);
    } catch (...) {
        stop_locked();
        throw;
    }
}

// Call with the lifecycle lock but without the main lock. The handlers and the receiver take the
// main lock themselves, so waiting for them while holding it would never end.
bool mesh_network::stop_locked()
{
    if (!running_.load(std::memory_order_acquire))
        return false;
    // Comes first, so that send stops queueing while the rest is taken down.
    running_.store(false, std::memory_order_release);
    // Waits for a collection or decision running on another thread.
    targets_connection_.reset();
    group_connection_.reset();

    if (sender_.joinable()) {
        stop_sender_.store(true, std::memory_order_release);
        // Wakes the sender, which tests the flag after each text.
        outgoing_.enqueue(std::string());
        sender_.join();
    }
    // Only after the join, since sender_loop uses the socket through this pointer. The clear then
    // removes leftover texts, including a wake-up text the sender did not take.
    sender_socket_.reset();
    outgoing_.clear();
    stop_sender_.store(false, std::memory_order_release);

    if (receiver_.joinable()) {
        // The flag goes before the shutdown, so that the receive it ends finds the flag set and
        // the loop leaves without reporting an error.
        stop_receiver_.store(true, std::memory_order_release);
        // Closing alone does not end a blocked receive on every system.
        receiver_socket_->shutdown();
        receiver_.join();
    }
    receiver_socket_.reset();
    return true;
}

void mesh_network::send(const void* data, std::size_t length)
{
    // An empty text is what stop_locked uses to wake the sender, so none may be queued here.
    if (length == 0 || !is_running() || !is_sending())
        return;
    outgoing_.enqueue(std::string(static_cast<const char*>(data), length));
}

void mesh_network::sender_loop(run_config config)
{
    const bool multicast = !config.group.empty();
    std::string text;
    // Ends only when stopped: a long wait without texts is no reason to go.
    while (!stop_sender_.load(std::memory_order_acquire)) {
        // Without a text, or with the empty one, it goes back to test the flag.
        if (!outgoing_.dequeue(text) || text.empty())
            continue;
        // A real text taken out after the stop began is dropped, not sent.
        if (stop_sender_.load(std::memory_order_acquire))
            break;
        const auto length = static_cast<std::int32_t>(std::min<std::size_t>(
            text.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
        // Held for one text at a time: targets_ can change between two texts, but not halfway
        // through a round of sends.
        std::lock_guard<std::recursive_mutex> lock(target_mutex_);
        if (multicast) {
            sender_socket_->send(text.data(), length, config.port, config.group);
        } else {
            for (const auto& target : targets_)
                sender_socket_->send(text.data(), length, config.port, target);
        }
    }
}

// Starts from nothing each time. If the local host is not in the table, no target is found and
// send queues nothing.
void mesh_network::collect_targets()
{
    std::lock_guard<std::recursive_mutex> target(target_mutex_);
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    targets_.clear();
    const auto local = servers_.find(local_server_name_);
    if (local != servers_.end()) {
        // If "alpha" is local and lists "alpha", "beta" and a disabled "gamma", only the address
        // of "beta" is taken.
        for (const auto& name : local->second.destinations) {
            if (name == local->second.info.name)
                continue;
            const auto destination = servers_.find(name);
            if (destination == servers_.end() || destination->second.info.disabled)
                continue;
            // An empty address stays: sending to it does nothing.
            targets_.push_back(destination->second.info.address);
        }
    }
    // Counts in multicast mode too: texts go to the group only while at least one target is found.
    // Being atomic, it lets send test it without a lock.
    sending_.store(!targets_.empty(), std::memory_order_release);
}

void mesh_network::receiver_loop(run_config config)
{
    const std::string prefix =
        "mesh_network::receiver_thread() - " + config.group + ":" + std::to_string(config.port);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(config.buffer_size), 0);
    datagram_source source;
    for (;;) {
        const std::int64_t received = receiver_socket_->receive(buffer.data(), buffer.size());
        // Tested before the result is looked at, because a receive ended by the shutdown may
        // return an error or nothing.
        if (stop_receiver_.load(std::memory_order_acquire))
            break;
        // An empty datagram carries nothing; anyone may send one, so it is
        // no reason to stop receiving.
        if (received == 0)
            continue;
        if (received < 0) {
            // Read straight after the receive, before another call can overwrite it.
            const std::int32_t error = get_last_socket_error();
            if (error == socket_error::interrupted)
                continue;
            if (error == socket_error::message_size) {
                log_rate_limited(too_big_limiter_, log_level::error,
                                 prefix + " - Packet is too big (>" + std::to_string(config.buffer_size) +
                                     ") - Dropped.");
                continue;
            }
            ERROR << prefix << " - Network reception error: " << socket::get_last_error_string();
            break;
        }
        // source is reused for each datagram, and accept_source leaves the name alone when there
        // is no host table. Without this, an earlier sender's name would stay.
        source.host_name = outside_text();
        if (!accept_source(receiver_socket_->get_sender_ipv4(), source.host_name))
            continue;
        source.address = receiver_socket_->get_sender_address();
        source.port = receiver_socket_->get_sender_port();
        // accept_source has released the main lock by now. The listeners run on this thread, so a
        // slow one delays the next receive.
        datagram_received(static_cast<const std::uint8_t*>(buffer.data()), received, source);
    }
}

// Looks at the sender's destinations, not at the local host's: "beta" is heard by "alpha" only if
// "beta" lists "alpha". host_name is set only for a host found in the table.
bool mesh_network::accept_source(std::uint32_t source, outside_text& host_name) const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    if (servers_.empty())
        return true;
    const auto address = addresses_.find(ipv4_to_string(source));
    if (address == addresses_.end())
        return false;
    const auto sender = servers_.find(address->second);
    if (sender == servers_.end() || sender->first == local_server_name_)
        return false;
    const server& entry = sender->second;
    if (entry.info.disabled || entry.destinations.count(local_server_name_) == 0)
        return false;
    host_name = outside_text(sender->first);
    return true;
}

// Wants the group while some other enabled host lists the local one, the condition accept_source
// applies to a single sender. The receiver socket exists whenever this runs: start_locked makes it
// before connecting, and stop_locked disconnects before releasing it.
void mesh_network::decide_group()
{
    std::lock_guard<std::recursive_mutex> group(group_mutex_);
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    if (config_.group.empty())
        return;
    const bool wanted = std::any_of(servers_.begin(), servers_.end(), [this](const auto& entry) {
        const server& host = entry.second;
        return host.info.name != local_server_name_ && !host.info.disabled &&
               host.destinations.count(local_server_name_) != 0;
    });
    // Joined on the local host's address: the group is taken from the
    // interface the other hosts reach this one through.
    if (wanted && !joined_) {
        // Counts as joined only when the call returns 0; after a failure the next targets_changed
        // tries again.
        joined_ = receiver_socket_->join_multicast_group(config_.group, config_.local_address) == 0;
    } else if (!wanted && joined_) {
        receiver_socket_->leave_multicast_group(config_.group, config_.local_address);
        joined_ = false;
    }
}

void mesh_network::set_servers(const std::string& local_name, const std::vector<server_info>& servers)
{
    // Runs parallel to servers, so entry i is the resolved address of host i.
    std::vector<std::string> resolved;
    resolved.reserve(servers.size());
    for (const auto& info : servers)
        resolved.push_back(resolved_address(info.address));

    {
        std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
        const bool was_running = stop_locked();
        {
            std::lock_guard<std::recursive_mutex> lock(main_mutex_);
            std::map<std::string, server> table;
            std::map<std::string, std::string> address_of_name;
            for (std::size_t i = 0; i < servers.size(); ++i) {
                const server_info& info = servers[i];
                // A name listed twice shares one entry, and the later one's info and address win.
                server& entry = table[info.name];
                entry.info = info;
                const auto old = servers_.find(info.name);
                entry.destinations = old != servers_.end() ? old->second.destinations : std::set<std::string>();
                address_of_name[info.name] = resolved[i];
            }
            // Waits until the table is complete, since a destination may come later in the list
            // than the host that names it. If "gamma" is gone, a host that listed "beta" and
            // "gamma" keeps "beta".
            for (auto& entry : table)
                std::erase_if(entry.second.destinations,
                              [&table](const std::string& name) { return table.count(name) == 0; });
            // In name order: an address several hosts share goes to the last of them.
            addresses_.clear();
            // A host whose address did not resolve gets no entry here, so accept_source drops what
            // it sends.
            for (const auto& entry : table)
                if (!address_of_name[entry.first].empty())
                    addresses_[address_of_name[entry.first]] = entry.first;
            // Replaced under the same lock as addresses_, so accept_source finds both from the
            // same table.
            servers_ = std::move(table);
            local_server_name_ = local_name;
        }
        if (was_running)
            start_locked();
    }
    // Emitted with both locks released. targets_changed is not needed: start_locked has collected
    // the targets again if the mesh was running.
    servers_changed();
}

// The destination itself is not looked up; collect_targets skips a name that is not in the table.
void mesh_network::set_destination_enabled(const std::string& server_name, const std::string& destination,
                                           bool enabled)
{
    {
        std::lock_guard<std::recursive_mutex> lock(main_mutex_);
        const auto found = servers_.find(server_name);
        if (found == servers_.end())
            return;
        if (enabled)
            found->second.destinations.insert(destination);
        else
            found->second.destinations.erase(destination);
    }
    // Must come after the block: the handlers take the target or group lock before the main lock,
    // and emitting with the main lock held would reverse that order.
    targets_changed();
}

void mesh_network::set_port(std::uint16_t port)
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    const bool was_running = stop_locked();
    // Stored between stop and start, because start_locked takes its copy of the port.
    port_.store(port, std::memory_order_release);
    if (was_running)
        start_locked();
}

void mesh_network::set_multicast_ip(const std::string& address)
{
    if (!address.empty()) {
        const auto group = parse_ipv4(address);
        if (!group || !is_multicast(*group)) {
            WARNING << "mesh_network::set_multicast_ip() - " << outside_text(address)
                    << " is no multicast group (224.0.0.0 to 239.255.255.255); the group stays "
                    << get_multicast_ip() << ".";
            return;
        }
    }
    std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
    const bool was_running = stop_locked();
    {
        std::lock_guard<std::recursive_mutex> lock(main_mutex_);
        multicast_address_ = address;
    }
    if (was_running)
        start_locked();
}

// Only stores the value: a running receiver keeps the buffer it made from its own run_config.
void mesh_network::set_buffer_size(std::uint64_t size)
{
    buffer_size_.store(size, std::memory_order_release);
}

void mesh_network::set_socket_buffer_size(std::uint64_t size)
{
    socket_buffer_size_.store(size, std::memory_order_release);
}

void mesh_network::set_multicast_ttl(std::int32_t ttl)
{
    multicast_ttl_.store(ttl, std::memory_order_release);
}

// Returns a copy made under the lock, since set_servers may replace the name at any time.
std::string mesh_network::get_server_name() const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    return local_server_name_;
}

std::string mesh_network::get_multicast_ip() const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    return multicast_address_;
}

std::vector<std::string> mesh_network::get_server_names() const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    std::vector<std::string> names;
    names.reserve(servers_.size());
    for (const auto& entry : servers_)
        names.push_back(entry.first);
    return names;
}

bool mesh_network::is_disabled(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    const auto found = servers_.find(name);
    return found == servers_.end() || found->second.info.disabled;
}

// False both for an unknown host and for a known one that does not list the destination.
bool mesh_network::has_destination(const std::string& name, const std::string& destination) const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    const auto found = servers_.find(name);
    return found != servers_.end() && found->second.destinations.count(destination) != 0;
}

std::string mesh_network::get_address(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    const auto found = servers_.find(name);
    return found == servers_.end() ? std::string() : found->second.info.address;
}

std::string mesh_network::get_name_by_address(const std::string& address) const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    // Text that is no address becomes an empty key, which set_servers never stores, so the answer
    // is empty too.
    const auto found = addresses_.find(canonical_address(address));
    return found == addresses_.end() ? std::string() : found->second;
}

}  // namespace kelo::network
