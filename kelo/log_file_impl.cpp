/*
 * Makes, appends to and lists the dated files of one log. begin() fixes the folder, the path and
 * the cutoff that the other methods work from; append() opens and closes the file on each call and
 * keeps the known size; find_expired() compares the folder's entries with the cutoff.
 * make_date_stamp() and matches_stamp() describe the same name form, one writing and one reading
 * it, so a change to one needs the same change in the other.
 */
#include "kelo/log_file.h"

#include "kelo/string_utils.h"
#include "kelo/system/error_string.h"
#include "kelo/system/file_info.h"
#include "kelo/system/system_tools.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace kelo {

namespace {

// A retention longer than any real one; bounds the walk back.
constexpr std::uint64_t max_retention_days = 100000;

bool is_digit(char c)
{
    // std::isdigit is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "2026-12-12_06h11m34s.txt": '#' one digit, 'Y' one digit or more, the rest itself.
bool matches_stamp(std::string_view text)
{
    static constexpr std::string_view pattern = "Y-##-##_##h##m##s.txt";
    std::size_t at = 0;
    for (const char expected : pattern) {
        // 'Y' takes digits up to the first other character, so years of 4 or 5 digits both pass.
        if (expected == 'Y') {
            const std::size_t first = at;
            while (at < text.size() && is_digit(text[at]))
                ++at;
            if (at == first)
                return false;
        } else if (at >= text.size() || (expected == '#' ? !is_digit(text[at]) : text[at] != expected)) {
            return false;
        } else {
            ++at;
        }
    }
    // Text left over refuses the name: "2026-12-12_06h11m34s.txt.bak" does not match.
    return at == text.size();
}

}  // namespace

log_file::log_file(std::string base_name, std::ostream& out, std::ostream& err)
    : base_name_(std::move(base_name)), stem_(string_utils::remove_extension(base_name_)), out_(&out), err_(&err)
{
}

std::string log_file::make_date_stamp(const date_time& date)
{
    return string_utils::format("_%d-%02d-%02d_%02dh%02dm%02ds", date.year, date.month, date.day, date.hour,
                                date.minute, date.second);
}

bool log_file::begin(const std::string& folder, const date_time& start, std::uint64_t retention_days)
{
    folder_ = folder;
    start_date_ = start;
    // The cutoff steps back one calendar day at a time: with a retention of 30 it ends 30 days
    // before start, with 0 it is start itself.
    cutoff_ = start;
    for (std::uint64_t day = 0; day < std::min(retention_days, max_retention_days); ++day)
        cutoff_ = cutoff_.previous_day();
    // Set before the file is opened and kept if that fails, so later appends try this same path
    // again.
    path_ = make_file_path(folder, start);
    size_ = 0;

    *out_ << "Initializing Log File : " << path_ << std::endl;
    // Appending, not truncating: a run that restarts within the same second
    // must not wipe what the previous one wrote.
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    if (!file) {
        *out_ << "Error: \nunable to open log file : " << path_ << std::endl;
        return false;
    }
    std::fclose(file);
    measure_size();
    return true;
}

std::string log_file::make_file_path(const std::string& folder, const date_time& start) const
{
    return make_path(folder, stem_ + make_date_stamp(start), ".txt");
}

bool log_file::append(std::string_view text)
{
    std::FILE* file = path_.empty() ? nullptr : std::fopen(path_.c_str(), "ab");
    if (!file) {
        report_failure("unable to open log file : ",
                       path_.empty() ? outside_text("no log file begun") : platform::last_error_string());
        return false;
    }
    // Buffered text can still fail to reach the file at flush or close, so both are checked too;
    // the first error found is the one reported.
    int error = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
    // Counted even when the write falls short, as those bytes may already be in the file.
    size_ += written;
    if (written != text.size())
        error = errno;
    if (std::fflush(file) != 0 && error == 0)
        error = errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        report_failure("unable to write log file : ", platform::error_string(error));
        return false;
    }
    failing_ = false;
    return true;
}

void log_file::report_failure(const std::string& what, const outside_text& reason)
{
    if (failing_)
        return;
    failing_ = true;
    *err_ << "Error: \n" << what << path_ << " (" << reason << ")" << std::endl;
}

std::uint64_t log_file::measure_size()
{
    std::error_code error;
    const auto size = path_.empty() ? 0 : std::filesystem::file_size(path_, error);
    if (path_.empty() || error)
        return 0;
    size_ = static_cast<std::uint64_t>(size);
    return size_;
}

bool log_file::is_own_file_name(const std::string& name) const
{
    // With the stem "log", "log_2026-12-12_06h11m34s.txt" passes, while "log_old.txt" fails at the
    // year.
    const std::string prefix = stem_ + "_";
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           matches_stamp(std::string_view(name).substr(prefix.size()));
}

std::vector<std::string> log_file::find_expired() const
{
    std::vector<std::string> expired;
    if (path_.empty())
        return expired;
    auto root = std::make_shared<file_info>();
    system_tools::list_directory(root, folder_, system_tools::entry_kind::archive | system_tools::entry_kind::normal);
    for (const auto& entry : root->children) {
        if (entry->is_directory || !is_own_file_name(entry->name))
            continue;
        std::string full_path = entry->get_full_path();
        if (full_path != path_ && entry->get_date() < cutoff_)
            expired.push_back(std::move(full_path));
    }
    return expired;
}

}  // namespace kelo
