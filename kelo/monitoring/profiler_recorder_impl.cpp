/*
 * Writes the profilers a view shows as a pair of files, a CSV of values and a JSON header.
 * start_recording claims a free name and opens the data file; each record call then appends a line
 * at once and adds the profiler's name to a tree in memory, and end_frame moves on to the next
 * index. The header waits for stop_recording, since the frame count and the tree are complete only
 * then. The session and both paths outlive the stop, until the next successful start replaces
 * them.
 */
#include "kelo/monitoring/profiler_recorder.h"

#include "kelo/directory_registry.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/outside_text.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <locale>
#include <ostream>

namespace kelo::monitoring {

namespace {

using json = nlohmann::json;

// Makes the file only when nothing has the name yet ("x": exclusive).
bool create_new_file(const std::string& path)
{
    std::FILE* file = system_tools::open_file(path, "wbx");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

std::unique_ptr<std::ofstream> open_for_writing(const std::string& path)
{
    auto stream = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!stream->is_open())
        return nullptr;
    stream->imbue(std::locale::classic());
    return stream;
}

// The children start as JSON null, which the first push_back turns into an array, so a leaf is
// written with null and not with an empty array. A leaf "draw" with id 7 becomes
// {"c":null,"i":7,"n":"draw"}; the root has no id and so no "i".
json node_object(const profiler_header_node& node)
{
    json children(nullptr);
    for (const auto& child : node.children) {
        if (child)
            children.push_back(node_object(*child));
    }
    json object = json::object();
    object["c"] = std::move(children);
    if (node.has_id)
        object["i"] = node.id;
    object["n"] = node.name;
    return object;
}

// One data line, built in place: the longest has three integers and ten
// doubles of at most 24 characters each.
class line_builder {
public:
    template <class T>
    void integer(T value)
    {
        p_ = std::to_chars(p_, end_, value).ptr;
    }

    // Six significant digits, fixed or exponent form as "%g" chooses: what
    // a default output stream writes, in every locale.
    void number(double value)
    {
        // Infinity and NaN would come out as words, at which a load stops reading, so they are
        // replaced first. 0.25 is written as 0.25, and 1234567 as 1.23457e+06.
        p_ = std::to_chars(p_, end_, to_finite(value), std::chars_format::general, 6).ptr;
    }

    void put(char c)
    {
        if (p_ != end_)
            *p_++ = c;
    }

    // The order must match the columns in column_line. Each value brings its own leading comma, so
    // the caller puts none before or between the two groups.
    void stats(const profiler_stats& side)
    {
        for (const double value : {side.last, side.min, side.max, side.total, side.usage}) {
            put(',');
            number(value);
        }
    }

    void write_to(std::ostream& out) const { out.write(buffer_, p_ - buffer_); }

private:
    // Three 64-bit integers take at most 60 characters, ten doubles 240, and twelve commas with
    // the newline 13: 313 in all. Should a line ever outgrow the buffer, to_chars and put stop at
    // its end, and the line is cut.
    char buffer_[512];
    char* p_ = buffer_;
    char* const end_ = buffer_ + sizeof(buffer_);
};

}  // namespace

// An empty clock falls back to the local time, so now_ can be called without a check.
profiler_recorder::profiler_recorder(clock now) : now_(now ? std::move(now) : clock(&date_time::now)) {}

profiler_recorder::~profiler_recorder()
{
    stop_recording();
}

// A folder that cannot be made is logged but still returned; creating a file in it then reports
// its own failure.
std::string profiler_recorder::get_folder()
{
    const std::string folder = directory_registry::instance()->get_directory(directory_registry::records_key);
    if (!folder.empty() && !system_tools::is_directory(folder)) {
        const auto made = system_tools::make_directories(folder, false);
        if (made.code == system_tools::result::failed)
            ERROR << "Profiler: Cannot create the records folder " << outside_path(folder) << ": "
                  << made.message;
    }
    return folder;
}

std::string profiler_recorder::get_default_name(const date_time& when)
{
    // Works on a copy with a fixed separator, so the search below finds its colons whatever the
    // caller's object uses. They are replaced because Windows file names cannot hold a colon:
    // 13:45:07 becomes 13h45m07.
    date_time stamp = when;
    stamp.date_separator = "-";
    stamp.time_separator = ":";
    std::string time = stamp.get_time_string();
    if (const auto first = time.find(':'); first != std::string::npos) {
        time[first] = 'h';
        if (const auto second = time.find(':', first + 1); second != std::string::npos)
            time[second] = 'm';
    }
    return "rec_" + stamp.get_date_string() + "_" + time;
}

std::string profiler_recorder::get_default_name() const
{
    return get_default_name(now_());
}

bool profiler_recorder::start_recording()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (recording_)
        return false;
    const std::string folder = get_folder();
    const std::string name = get_default_name();

    // The first name whose data and header files are both free; the data
    // file is made at once, so no other recorder takes the name meanwhile.
    std::string data_path;
    std::string header_path;
    bool claimed = false;
    for (int attempt = 1; attempt <= max_names_per_second && !claimed; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + "_" + std::to_string(attempt);
        data_path = make_path(folder, candidate, data_extension);
        header_path = make_path(folder, candidate, header_extension);
        // A header file alone also blocks the name, because write_header refuses an existing one
        // and the recording would end without its header.
        if (system_tools::file_exists(header_path))
            continue;
        if (create_new_file(data_path)) {
            claimed = true;
        } else if (!system_tools::file_exists(data_path)) {
            // Nothing has the name and yet the file could not be made, so another number would not
            // help. When the file does exist, the loop goes on to the next number.
            ERROR << "Profiler: Cannot create the recording data file " << outside_path(data_path);
            return false;
        }
    }
    if (!claimed) {
        ERROR << "Profiler: No free recording name left for " << outside_path(make_path(folder, name, ""));
        return false;
    }
    auto stream = open_for_writing(data_path);
    if (!stream) {
        ERROR << "Profiler: Cannot open the recording data file " << outside_path(data_path);
        return false;
    }
    *stream << column_line;

    // The members change only after the file is open, so a failed start leaves the last
    // recording's session and paths readable.
    data_stream_ = std::move(stream);
    data_path_ = data_path;
    header_path_ = header_path;
    recording_ = true;
    session_ = std::make_unique<recording_session>();
    names_full_reported_ = false;
    return true;
}

void profiler_recorder::record(const hierarchy_node& node, const profiler& source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!recording_)
        return;
    // Called for its effect on the header tree; the line below is written even when the entry gets
    // no node. It takes the lock a second time, which the recursive mutex allows.
    get_or_create_node(node);
    serialize(*data_stream_, source, session_->header.frame_count_);
}

void profiler_recorder::end_frame()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!recording_)
        return;
    // The index of the current frame becomes the count once the last frame has ended: three calls
    // leave lines for frames 0, 1 and 2 and a count of 3. Lines recorded after the last call carry
    // an index the header does not count, and a load ignores them.
    if (KELO_ASSERT(( session_ != nullptr )))
        ++session_->header.frame_count_;
}

bool profiler_recorder::stop_recording()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!recording_)
        return false;
    // Cleared first, so the recorder is idle however the rest turns out and the destructor does
    // not try a second time.
    recording_ = false;
    data_stream_->close();
    // A stream keeps its failed state, so this one check after closing covers every line written
    // during the recording.
    const bool data_written = !data_stream_->fail();
    if (!data_written)
        ERROR << "Profiler: The recording data file " << outside_path(data_path_)
              << " could not be written completely.";
    // The header comes first in the condition so that it is written even when the data file
    // failed.
    return write_header() && data_written;
}

bool profiler_recorder::write_header()
{
    // Never appended to: a header file of that name is another recording's.
    if (!create_new_file(header_path_)) {
        ERROR << "Profiler: Cannot create the recording header file " << outside_path(header_path_)
              << (system_tools::file_exists(header_path_) ? " (it exists already)" : "");
        return false;
    }
    auto stream = open_for_writing(header_path_);
    if (!stream) {
        ERROR << "Profiler: Cannot open the recording header file " << outside_path(header_path_);
        return false;
    }
    // The dump replaces bytes that are not valid UTF-8; otherwise one such name would make it
    // throw and cost the whole header.
    try {
        json header = json::object();
        header["frame_count"] = session_->header.frame_count_;
        header["root_profiler"] = node_object(session_->header.root);
        *stream << header.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const json::exception& error) {
        ERROR << "Profiler: Exception raised during serialization of header recording file: "
              << exception_text(error)
              << "\n exception id: " << error.id;
        return false;
    }
    stream->close();
    if (stream->fail()) {
        ERROR << "Profiler: The recording header file " << outside_path(header_path_) << " could not be written.";
        return false;
    }
    return true;
}

bool profiler_recorder::is_recording() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return recording_;
}

std::string profiler_recorder::get_data_path() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return data_path_;
}

std::string profiler_recorder::get_header_path() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return header_path_;
}

std::shared_ptr<profiler_header_node> profiler_recorder::get_or_create_node(const hierarchy_node& node)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!session_)
        return nullptr;
    // The root and the host entries have no node.
    const auto parent = node.parent.lock();
    if (!parent || parent->kind == hierarchy_node::kind_root)
        return nullptr;
    // The id alone identifies an entry: once it has a node, its ancestors are not looked at again.
    if (const auto found = session_->nodes_.find(node.id); found != session_->nodes_.end())
        return found->second;

    // The entry and its ancestors up to the one under a host, held while
    // their nodes are found or made from the top down.
    std::vector<std::shared_ptr<const hierarchy_node>> ancestors;
    std::vector<const hierarchy_node*> chain{&node};
    for (auto above = parent; above->kind != hierarchy_node::kind_host;) {
        // Deeper than a header is read back.
        if (chain.size() >= max_header_depth)
            return nullptr;
        chain.push_back(above.get());
        ancestors.push_back(above);
        above = above->parent.lock();
        // Cut off from its host: nowhere to put it.
        if (!above || above->kind == hierarchy_node::kind_root)
            return nullptr;
    }

    // Walks the chain backwards, from the entry below the host to the requested one. For host,
    // thread, A, B the chain is B, A, thread; the thread goes under the header's root, A under the
    // thread and B under A. Ancestors that have a node already are reused.
    profiler_header_node* under = &session_->header.root;
    std::shared_ptr<profiler_header_node> made;
    for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry) {
        auto& slot = session_->nodes_[(*entry)->id];
        if (!slot) {
            // The lookup has just added an empty slot, so the size counts the new name: with
            // max_header_nodes names present it is one over and the name is refused. The slot is
            // removed again so that no null entry stays in the map.
            if (session_->nodes_.size() > max_header_nodes) {
                session_->nodes_.erase((*entry)->id);
                if (!names_full_reported_) {
                    names_full_reported_ = true;
                    WARNING << "Profiler: The recording names " << max_header_nodes
                            << " profilers already; further names are not recorded.";
                }
                return nullptr;
            }
            slot = std::make_shared<profiler_header_node>();
            slot->name = (*entry)->name;
            slot->has_id = true;
            slot->id = (*entry)->id;
            // The node is shared by the tree, which is written to the file, and the map, which
            // finds it by id.
            under->children.push_back(slot);
        }
        made = slot;
        under = slot.get();
    }
    return made;
}

// Gives the 13 fields of column_line: three integers, then five CPU and five GPU values. The line
// is assembled in a local buffer and handed to the stream in a single write.
void profiler_recorder::serialize(std::ostream& out, const profiler& source, std::int64_t frame_index)
{
    line_builder line;
    line.integer(frame_index);
    line.put(',');
    line.integer(source.get_id());
    line.put(',');
    line.integer(source.get_cpu_stats().count);
    line.stats(source.get_cpu_stats());
    line.stats(source.get_gpu_stats());
    line.put('\n');
    line.write_to(out);
}

}  // namespace kelo::monitoring
