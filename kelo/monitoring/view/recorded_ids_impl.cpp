/*
 * Gives the entries of a recorded tree their profiler ids when its header named none, by trying
 * host names until computed ids meet the ids on the data lines. For a thread that lacks ids, each
 * host name is put in front of the thread's path, the ids that follow are counted against those
 * lines, and the best name's ids are written into the tree. The candidate list decides ties
 * through its order, so it is built without reordering.
 */
#include "kelo/monitoring/view/recorded_ids.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/string_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_set>

namespace kelo::monitoring {

namespace {

using id_set = std::unordered_set<std::uint32_t>;

id_set ids_with_lines(const recording_frames& frames)
{
    id_set ids;
    for (const auto& filled : frames.get_filled()) {
        for (const auto& line : filled.frame)
            ids.insert(line.id);
    }
    return ids;
}

// Looks only below `node`: a thread entry with no children, or whose children have their ids, does
// not count as lacking, even if it has no id itself.
bool lacks_ids(const profiler_header_node& node)
{
    for (const auto& child : node.children) {
        if (child && (!child->has_id || lacks_ids(*child)))
            return true;
    }
    return false;
}

// How many entries below `node` (at `path`) that lack an id would have data
// lines with the ids their paths give.
std::size_t count_matches(const profiler_header_node& node, const std::string& path, const id_set& ids)
{
    std::size_t matches = 0;
    for (const auto& child : node.children) {
        if (!child)
            continue;
        const std::string child_path = make_profiler_path(path, child->name);
        if (!child->has_id && ids.count(make_profiler_id(child_path)) != 0)
            ++matches;
        matches += count_matches(*child, child_path, ids);
    }
    return matches;
}

// Fills in only missing ids, starting with `node` itself, but goes on below entries that have one,
// since their children may not.
void give_ids(profiler_header_node& node, const std::string& path)
{
    if (!node.has_id) {
        node.id = make_profiler_id(path);
        node.has_id = true;
    }
    for (const auto& child : node.children) {
        if (child)
            give_ids(*child, make_profiler_path(path, child->name));
    }
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::string> match_recorded_ids(profiler_header_node& root, const recording_frames& frames,
                                            const std::vector<std::string>& hosts)
{
    std::vector<std::string> unmatched;
    id_set ids;
    bool ids_read = false;
    for (const auto& thread : root.children) {
        if (!thread || !lacks_ids(*thread))
            continue;
        // The lines are walked at most once, and not at all when no thread lacks ids.
        if (!ids_read) {
            ids = ids_with_lines(frames);
            ids_read = true;
        }
        const std::string* best = nullptr;
        std::size_t best_matches = 0;
        for (const std::string& host : hosts) {
            const std::size_t matches = count_matches(*thread, make_profiler_path(host, thread->name), ids);
            // Strictly more: a tie keeps the earlier host, and a name with 0 matches is not taken,
            // so `best` stays null and the thread is reported.
            if (matches > best_matches) {
                best = &host;
                best_matches = matches;
            }
        }
        if (best)
            give_ids(*thread, make_profiler_path(*best, thread->name));
        else
            unmatched.push_back(thread->name);
    }
    return unmatched;
}

std::vector<std::string> recording_host_candidates(const std::string& computer, const std::vector<std::string>& known,
                                                   const std::string& path)
{
    std::vector<std::string> names{computer, upper(computer), string_utils::to_lower(computer)};
    names.insert(names.end(), known.begin(), known.end());
    names.push_back(extract_file_name(path, false));
    std::vector<std::string> candidates;
    for (const std::string& name : names) {
        // A linear search keeps the order of trying, which a set would lose. "Box" gives "Box",
        // "BOX", "box"; for "BOX" the upper-case form is dropped as a repeat.
        if (!name.empty() && std::find(candidates.begin(), candidates.end(), name) == candidates.end())
            candidates.push_back(name);
    }
    return candidates;
}

}  // namespace kelo::monitoring
