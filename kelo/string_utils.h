#pragma once

#include <charconv>
#include <cstddef>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kelo {

// File-system path: the folder without trailing separators, "/", name and
// extension; name and extension alone when the folder is empty.
std::string make_path(const std::string& directory, const std::string& name, const std::string& extension);

// Profiler path: the parent path without trailing separators, "\\" and the
// name. Profiler ids hash this text, so every host must build it the same way.
std::string make_profiler_path(const std::string& parent, const std::string& name);

// The name after the last "/" or "\\", without its extension unless kept.
std::string extract_file_name(const std::string& path, bool keep_extension);

// The index of the first "/" or "\\"; npos when there is neither.
std::size_t find_first_path_separator(const std::string& path);

std::vector<std::string> split(const std::string& text, char delimiter, bool keep_delimiter);

namespace string_utils {

std::string remove_trailing_separators(const std::string& path);

// Pieces between delimiters, never empty ones; with keep_delimiter each piece
// ends with the delimiter that closed it.
std::vector<std::string> split(const std::string& text, char delimiter, bool keep_delimiter);

// Everything before the last "." of the whole text (the search crosses separators).
std::string remove_extension(const std::string& path);

// Only "A" to "Z" change: the program never changes the C locale.
std::string to_lower(const std::string& text);

// printf-style; results under 128 characters are formatted without the heap.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fixed notation with precision decimals (6 when negative), the way printf's
// %f writes it; "inf", "nan", "nan(snan)" and "-nan(ind)" for non-finite
// values. Empty when the text would exceed 32 characters.
std::string to_string(double value, int precision);

// The value as a default output string stream writes it, in the C locale.
template <class T>
std::string to_string(const T& value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

// The number the text holds, read the way the tag stream writes values:
// blanks (" ", "\t", "\r") around it allowed, nothing else; none otherwise.
template <class T>
std::optional<T> parse_number(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + text.find_last_not_of(" \t\r") + 1;
    T value{};
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

}  // namespace string_utils
}  // namespace kelo
