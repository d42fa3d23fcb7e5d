/*
 * Translates a file request into the command line of zenity or kdialog and judges the path that
 * comes back. parse_file_filter reads a NUL-separated list into entries, and the two argument
 * builders write such entries out again, each in its program's own filter syntax.
 * chosen_path_problem looks at the text of an answer alone and never touches the disk. The
 * functions share no state.
 */
#include "kelo/gl/file_chooser.h"

#include <cstring>

namespace kelo::gl {

namespace {

// Lets a list such as "*.a; *.b" give "*.b" for its second pattern. Text of blanks alone becomes
// empty, which parse_file_filter drops.
std::string trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The choosers read '|' and line breaks as separators of their filter text.
std::string without_separators(std::string text)
{
    // Replaces one byte by one byte, so "A|B" becomes "A/B" and cannot split an entry in two.
    for (char& c : text)
        if (c == '|' || c == '\n' || c == '\r')
            c = '/';
    return text;
}

// Two patterns "*.a" and "*.b" become "*.a *.b", the form both argument builders use.
std::string joined(const std::vector<std::string>& patterns)
{
    std::string text;
    for (const auto& pattern : patterns)
        text += (text.empty() ? "" : " ") + without_separators(pattern);
    return text;
}

}  // namespace

std::vector<file_filter> parse_file_filter(const char* filter)
{
    std::vector<file_filter> filters;
    if (filter == nullptr)
        return filters;
    const char* at = filter;
    // Each round starts at a description. No length is passed, so only the extra NUL at the end of
    // the list stops the reading.
    while (*at != '\0') {
        file_filter entry;
        entry.description = at;
        at += std::strlen(at) + 1;
        if (*at == '\0')
            break;
        std::string list = at;
        at += list.size() + 1;
        std::size_t start = 0;
        // For "*.a;*.b", 7 bytes long, the first round ends at 3 and the next starts at 4. There
        // find gives npos, min makes it 7, and start becomes 8, which ends the loop.
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(';', start), list.size());
            std::string pattern = trim(list.substr(start, end - start));
            if (pattern == "*.*")
                pattern = "*";
            // Drops the empty pieces that "*.a;;*.b" or a trailing ';' leaves.
            if (!pattern.empty())
                entry.patterns.push_back(pattern);
            start = end + 1;
        }
        filters.push_back(entry);
    }
    return filters;
}

std::vector<std::string> zenity_arguments(const file_chooser_request& request)
{
    std::vector<std::string> arguments = {"zenity", "--file-selection"};
    // A trailing "/" makes zenity open the folder itself rather than select it.
    if (!request.folder.empty())
        arguments.push_back("--filename=" + request.folder + (request.folder.back() == '/' ? "" : "/"));
    for (const auto& filter : request.filters)
        arguments.push_back("--file-filter=" + without_separators(filter.description) + " | " + joined(filter.patterns));
    return arguments;
}

std::vector<std::string> kdialog_arguments(const file_chooser_request& request)
{
    std::string filters;
    // kdialog takes all entries in one argument, one per line, with the patterns before the
    // description; zenity gets one argument per entry, the other way round.
    for (const auto& filter : request.filters)
        filters += (filters.empty() ? "" : "\n") + joined(filter.patterns) + "|" + without_separators(filter.description);
    // The folder is given by position, so "." holds its place when it is empty; otherwise the
    // filters would be read as the folder.
    std::vector<std::string> arguments = {"kdialog", "--getopenfilename", request.folder.empty() ? "." : request.folder};
    if (!filters.empty())
        arguments.push_back(filters);
    return arguments;
}

std::string chosen_path_problem(const std::string& path)
{
    // Tested before the control bytes, which include '\n', so that a second line gets its own
    // message.
    if (path.find('\n') != std::string::npos)
        return "more than one line";
    if (path.size() > max_chosen_path)
        return "longer than " + std::to_string(max_chosen_path) + " bytes";
    for (const char c : path) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would pass
        // for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return "control bytes";
    }
    return "";
}

}  // namespace kelo::gl
