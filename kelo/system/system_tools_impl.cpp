/*
 * Small helpers for paths, folders, file times, entry counts and the computer name. Paths are
 * handled here as plain text, while local time and the host name come from the platform layer.
 */
#include "kelo/system/system_tools.h"

#include "kelo/system/platform.h"

namespace kelo {

// "a/b/c.txt" gives "a/b". A path without a separator comes back whole, and "/file" gives an empty
// string because its separator is at 0.
std::string system_tools::get_directory(const std::string& path)
{
    const std::size_t separator = find_last_separator(path);
    return separator == std::string::npos ? path : path.substr(0, separator);
}

std::size_t system_tools::find_last_separator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// With recursive set, "a/b/c" makes "a", then "a/b", then the whole path. The search starts at 1
// so that a leading '/' is not taken for a level.
system_tools::result system_tools::make_directories(const std::string& path, bool recursive)
{
    if (recursive) {
        // Every level before the last; their outcome shows in the last one's.
        for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
            // The last level is made below, with or without its trailing separator.
            if (path[at - 1] != '/' && path.find_first_not_of('/', at) != std::string::npos)
                make_directory(path.substr(0, at));
        }
    }
    return make_directory(path);
}

date_time system_tools::file_time_to_date_time(std::int64_t unix_time_ns)
{
    const platform::local_time t = platform::to_local_time(unix_time_ns);
    return date_time(t.year, t.month, t.day, t.day_of_week, t.hour, t.minute, t.second, t.millisecond);
}

std::size_t system_tools::count_entries(const std::vector<std::shared_ptr<file_info>>& list)
{
    std::size_t count = 0;
    for (const auto& entry : list) {
        // A null entry adds nothing, and its check must precede the access to children.
        if (!entry)
            continue;
        count += 1 + count_entries(entry->children);
    }
    return count;
}

outside_text system_tools::get_computer_name()
{
    const std::string name = platform::get_host_name();
    return outside_text(name.empty() ? std::string("localhost") : name);
}

}  // namespace kelo
