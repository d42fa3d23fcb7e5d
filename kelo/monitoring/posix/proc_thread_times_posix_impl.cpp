/*
 * Turns a task folder of the proc file system into a list of per-thread CPU times and priorities.
 * read() walks the folder, takes the entries whose whole name is a number, loads each one's stat
 * text and hands it to parse_thread_stat(), which picks fields by position and converts the ticks.
 * An entry that fails on the way is left out, and the others are still returned.
 */
#include "kelo/monitoring/posix/proc_thread_times.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kelo::monitoring {

namespace {

constexpr std::uint64_t units_per_second = 10000000;  // 100 ns units

// The whole text must be the number: "12a" stops early and fails, as does a value too large for T.
// With an unsigned T a leading minus fails too.
template <class T>
bool parse_number(std::string_view text, T& out)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields after the command name, which may itself hold blanks and
// parentheses: the last ")" ends it.
std::vector<std::string_view> fields_after_name(std::string_view text)
{
    std::vector<std::string_view> fields;
    const auto close = text.rfind(')');
    if (close == std::string_view::npos)
        return fields;
    std::string_view rest = text.substr(close + 1);
    while (!rest.empty()) {
        const auto begin = rest.find_first_not_of(" \n");
        if (begin == std::string_view::npos)
            break;
        rest.remove_prefix(begin);
        const auto end = rest.find_first_of(" \n");
        fields.push_back(rest.substr(0, end));
        // The last field may have no blank after it: end is then npos, and clearing rest ends the
        // loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    return fields;
}

bool read_file(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool parse_thread_stat(std::string_view text, long ticks_per_second, thread_times& out)
{
    if (ticks_per_second <= 0)
        return false;
    const auto open = text.find(" (");
    if (open == std::string_view::npos)
        return false;
    // Counted from the state, the third field of the line.
    constexpr std::size_t utime = 11, stime = 12, priority = 15;
    const auto fields = fields_after_name(text);
    // priority is the highest index used, so this one check covers all three fields.
    if (fields.size() <= priority)
        return false;
    // Filled aside, so out keeps its old value when a field does not parse.
    thread_times parsed;
    std::uint64_t user = 0, system = 0;
    if (!parse_number(text.substr(0, open), parsed.thread_id) || !parse_number(fields[utime], user) ||
        !parse_number(fields[stime], system) || !parse_number(fields[priority], parsed.priority))
        return false;
    // Multiplied before dividing, to keep fractions of a second: 2 ticks at 250 per second give
    // 20000000 / 250 = 80000, which is 8 ms.
    parsed.cpu_time = (user + system) * units_per_second / static_cast<std::uint64_t>(ticks_per_second);
    out = parsed;
    return true;
}

proc_thread_times::proc_thread_times() : proc_thread_times("/proc/self/task", sysconf(_SC_CLK_TCK)) {}

proc_thread_times::proc_thread_times(std::string task_folder, long ticks_per_second)
    : task_folder_(std::move(task_folder)), ticks_per_second_(ticks_per_second)
{
}

thread_times_source::result proc_thread_times::read(std::vector<thread_times>& out)
{
    out.clear();
    std::error_code error;
    std::filesystem::directory_iterator entries(task_folder_, error);
    if (error)
        return result::no_list;
    bool named_any = false;
    std::string text;
    // This form of increment reports through error instead of throwing; a failure ends the walk
    // and keeps the threads read so far.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::uint32_t id = 0;
        if (!parse_number(std::string_view(name), id))
            continue;
        // Set before the stat file is read: when every listed thread has ended by then, the result
        // is ok with an empty list, not no_first_thread.
        named_any = true;
        // A thread that ended since the listing has no file any more.
        thread_times times;
        if (read_file(entries->path() / "stat", text) && parse_thread_stat(text, ticks_per_second_, times))
            out.push_back(times);
    }
    if (!named_any)
        return result::no_first_thread;
    // The folder's order is the file system's: list threads by id instead.
    std::sort(out.begin(), out.end(),
              [](const thread_times& a, const thread_times& b) { return a.thread_id < b.thread_id; });
    return result::ok;
}

std::unique_ptr<thread_times_source> make_process_thread_times_source()
{
    return std::make_unique<proc_thread_times>();
}

}  // namespace kelo::monitoring
