/*
 * Fills and empties the data block shared by the network handlers, playback and the view's passes.
 * Live headers grow a tree for each host, and live frames replace that host's newest profilers and
 * feed the plots. A recording puts its own tree under one host entry and is then walked by frame
 * index. Entries hang in the tree and are also found by id in a map for each host, so both have to
 * agree. The free functions declared in the header take the recursive lock themselves, while the
 * view_data methods rely on their caller for it.
 */
#include "kelo/monitoring/view/view_data.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/string_utils.h"

#include <algorithm>
#include <cstdint>

namespace kelo::monitoring {

namespace {

// Walks depth first: the node found or made for a child becomes the parent for that child's own
// children. A null child is skipped.
void merge_children(std::uint64_t timestamp, const profiler_header_node& from,
                    const std::shared_ptr<hierarchy_node>& into, host_nodes& nodes)
{
    for (const auto& child : from.children) {
        if (!child)
            continue;
        const auto node = get_or_create_child(timestamp, child->name, child->active, into, nodes);
        merge_children(timestamp, *child, node, nodes);
    }
}

// A recorded entry takes the id its data lines carry; a header without ids
// (made elsewhere) falls back on the hash of the path under the host entry.
void add_recorded(std::uint64_t now_ms, const profiler_header_node& from, const std::shared_ptr<hierarchy_node>& into,
                  host_nodes& nodes)
{
    for (const auto& child : from.children) {
        if (!child)
            continue;
        const std::string path = make_profiler_path(into->path, child->name);
        const std::uint32_t id = child->has_id ? child->id : make_profiler_id(path);
        // The reference stays in use through the recursion below, which inserts into the same map,
        // so host_nodes must be a container that keeps references valid on insertion, as std::map
        // does.
        auto& slot = nodes[id];
        // When two entries carry the same id the first keeps its name, path and parent, and the
        // children of the second are added under it.
        if (!slot) {
            slot = std::make_shared<hierarchy_node>();
            slot->id = id;
            slot->name = child->name;
            slot->parent = into;
            // The level decides the kind: in "HOST\1234\draw", "1234" lies directly under the host
            // and is a thread, "draw" a profiler.
            slot->kind = into->kind == hierarchy_node::kind_host ? hierarchy_node::kind_thread
                                                                  : hierarchy_node::kind_profiler;
            slot->path = path;
            slot->change_time = now_ms;
            into->children.push_back(slot);
        }
        add_recorded(now_ms, *child, slot, nodes);
    }
}

}  // namespace

const recording_frame* view_data::current_frame() const
{
    // step_playback bounds the index by the header's count, not by the frames read: with 10
    // counted and 8 held, index 9 gives null here. The pointer returned is good only while
    // `frames` is kept, so the caller should hold the lock as long as it uses it.
    if (!frame_index || !frames || *frame_index < 0 || static_cast<std::size_t>(*frame_index) >= frames->size())
        return nullptr;
    return &(*frames)[static_cast<std::size_t>(*frame_index)];
}

std::shared_ptr<hierarchy_node> view_data::find_node(std::uint32_t id) const
{
    for (const auto& [host, nodes] : hosts) {
        if (const auto found = nodes.find(id); found != nodes.end())
            return found->second;
    }
    return nullptr;
}

void view_data::clear_entries()
{
    hosts.clear();
    // A fresh root rather than none: the handlers and passes always find one.
    root = make_root_node();
    // Set to "" and not to none: in an empty tree no entry is hidden by a search.
    shown_search = std::string();
}

void view_data::entries_added()
{
    // With "" no search filters the rows, so newcomers change nothing. After a search for "draw"
    // the result is out of date and is forgotten, so that the same text is searched again.
    if (shown_search && !shown_search->empty())
        shown_search.reset();
}

void merge_header(view_data& data, const profiler_message& message, const std::string& local_host)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    auto& nodes = data.hosts[message.host];
    // Sizes from before the merge show whether it added anything. A header repeating known names
    // changes neither, and the last search result stays valid.
    const std::size_t known = nodes.size();
    const std::size_t hosts_shown = data.root->children.size();
    const std::string label = message.host == local_host ? view_data::local_prefix + message.host : message.host;
    const auto host = get_or_create_child(message.timestamp, label, true, data.root, nodes, message.host);
    merge_children(message.timestamp, message.root, host, nodes);
    if (nodes.size() != known || data.root->children.size() != hosts_shown)
        data.entries_added();
}

bool store_frame(view_data& data, const profiler_message& message, const std::string& local_host, plot_view& plots)
{
    {
        std::lock_guard<std::recursive_mutex> guard(data.lock);
        // Replaces the host's earlier frame even if no cell pass has taken it yet.
        data.live_frames[message.host] = message.frame_profilers;
        // A host whose header has not come yet has no entries: its frame is kept, but no curve is
        // fed.
        if (const auto nodes = data.hosts.find(message.host); nodes != data.hosts.end()) {
            for (const auto& timed : message.frame_profilers) {
                if (!timed)
                    continue;
                const auto node = nodes->second.find(timed->get_id());
                // Profilers without a shown row are passed over. The update runs with the data
                // lock held, so the plots must not wait for a thread that needs this lock.
                if (node != nodes->second.end() && node->second->row_state == hierarchy_node::row_shown)
                    plots.update(timed->get_id(), *timed);
            }
        }
    }
    return message.host == local_host;
}

void start_playback(view_data& data, recording_header header, recording_frames frames,
                    const std::string& host_name, std::uint64_t now_ms)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    auto& nodes = data.hosts[host_name];
    const auto host = get_or_create_child(now_ms, host_name, true, data.root, nodes);
    // Reads the header's tree, so it has to come before the header is moved away below.
    add_recorded(now_ms, header.root, host, nodes);
    data.entries_added();
    data.header = std::make_unique<recording_header>(std::move(header));
    data.frames = std::make_unique<recording_frames>(std::move(frames));
    // The index is what is_playing tests. It is set last and under the same lock, so a reader
    // holding the lock sees the whole recording or none.
    data.frame_index = std::make_unique<std::int32_t>(0);
}

void stop_playback(view_data& data)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    data.header.reset();
    data.frames.reset();
    data.frame_index.reset();
    // Runs even when no recording was loaded, which is how load_recording gets rid of the live
    // entries.
    data.clear_entries();
}

std::int32_t step_playback(view_data& data, std::int32_t step)
{
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    if (!data.frame_index)
        return 0;
    // Without a header the count is 0, which leaves frame 0 as the only one allowed.
    const std::int64_t count = data.header ? std::min<std::int64_t>(data.header->frame_count_, INT32_MAX) : 0;
    const std::int64_t last = std::max<std::int64_t>(count - 1, 0);
    // Added in 64 bits, since a large step could overflow 32. With 10 frames and index 8, a step
    // of 5 gives 13 and is clamped to 9; a step of -20 ends at 0.
    const std::int64_t wanted = static_cast<std::int64_t>(*data.frame_index) + step;
    *data.frame_index = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, last));
    return *data.frame_index;
}

}  // namespace kelo::monitoring
