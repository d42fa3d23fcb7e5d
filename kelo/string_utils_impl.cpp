/*
 * Joins and takes apart paths, splits text and formats values, keeping no state between calls.
 * Both path builders go through one join, which differs only in the separator it puts in, while
 * the functions that read paths accept either separator.
 */
#include "kelo/string_utils.h"

#include "kelo/kelo_assert.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace kelo {

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

std::string join_path(const std::string& directory, char separator, const std::string& name,
                      const std::string& extension)
{
    // Tested before the separators are stripped: a directory of "/" strips to nothing but still
    // gets its separator back, so "/" and "a" give "/a", not the relative "a".
    if (directory.empty())
        return name + extension;
    std::string path = string_utils::remove_trailing_separators(directory);
    path += separator;
    path += name;
    path += extension;
    return path;
}

}  // namespace

std::string make_path(const std::string& directory, const std::string& name, const std::string& extension)
{
    return join_path(directory, '/', name, extension);
}

std::string make_profiler_path(const std::string& parent, const std::string& name)
{
    return join_path(parent, '\\', name, std::string());
}

std::string extract_file_name(const std::string& path, bool keep_extension)
{
    const std::string text = keep_extension ? path : string_utils::remove_extension(path);
    const auto last = text.find_last_of("/\\");
    if (last == std::string::npos)
        return text;
    return text.substr(last + 1);
}

std::size_t find_first_path_separator(const std::string& path)
{
    return path.find_first_of("/\\");
}

std::vector<std::string> split(const std::string& text, char delimiter, bool keep_delimiter)
{
    return string_utils::split(text, delimiter, keep_delimiter);
}

namespace string_utils {

std::string remove_trailing_separators(const std::string& path)
{
    std::string result = path;
    while (!result.empty() && is_separator(result.back()))
        result.pop_back();
    return result;
}

std::vector<std::string> split(const std::string& text, char delimiter, bool keep_delimiter)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c != delimiter) {
            piece += c;
            continue;
        }
        // A kept delimiter makes the piece non-empty, so neighbours count: "a**b" gives "a*", "*",
        // "b" with it and "a", "b" without.
        if (keep_delimiter)
            piece += c;
        if (!piece.empty())
            pieces.push_back(piece);
        piece.clear();
    }
    // The text after the last delimiter has nothing to close it and is added here.
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string remove_extension(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    return path.substr(0, dot);
}

std::string to_lower(const std::string& text)
{
    std::string result = text;
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be; hence the cast.
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string format(const char* format, ...)
{
    char buffer[128] = {};
    va_list args;
    va_start(args, format);
    const int required = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // The result leaves out the terminator: 127 characters still fit, 128 go to the heap. A
    // negative result, an error, also ends here.
    if (required < static_cast<int>(sizeof(buffer)))
        return std::string(buffer);

    const auto req_size = static_cast<std::size_t>(required) + 1;
    auto heap = std::make_unique<char[]>(req_size);
    // The first pass used up the argument list, so it must be started again.
    va_start(args, format);
    const int second = std::vsnprintf(heap.get(), req_size, format, args);
    va_end(args);
    const auto req_size2 = static_cast<std::size_t>(second < 0 ? 0 : second) + 1;
    KELO_ASSERT(req_size2 <= req_size);
    return std::string(heap.get());
}

std::string to_string(double value, int precision)
{
    if (precision < 0)
        precision = 6;
    if (precision > 999999999)
        return std::string();

    const bool negative = std::signbit(value);
    const char* sign = negative ? "-" : "";
    if (std::isinf(value))
        return std::string(sign) + "inf";
    if (std::isnan(value)) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        // The top fraction bit marks a quiet NaN. With the sign set and no other fraction bit the
        // text is "-nan(ind)"; a positive NaN with only the lowest bit set gives "nan(snan)".
        const std::uint64_t quiet_bit = 1ull << 51;
        const std::uint64_t fraction = bits & ((1ull << 52) - 1);
        if (negative && fraction == quiet_bit)
            return "-nan(ind)";
        return std::string(sign) + ((fraction & quiet_bit) ? "nan" : "nan(snan)");
    }

    // std::to_chars writes no terminator, so all 32 places hold text and the end comes from
    // result.ptr: 1.0 with precision 30 just fits, with 31 it gives an empty string.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

}  // namespace string_utils
}  // namespace kelo
