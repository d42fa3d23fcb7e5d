#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>

namespace kelo {

// How much of a text from outside is quoted before it is cut, in bytes: in
// the log, a path as long as the system takes one, and a name; in a box, a
// name or a path alike.
inline constexpr std::size_t quoted_path_limit = 4096;
inline constexpr std::size_t quoted_name_limit = 256;

enum class outside_bound {
    name,  // a host, module or thread name, a setting's value, a short message
    path,  // a path, or a text as long as one: a system message naming a path
};

// A text that came from outside the program: the environment, the system's,
// SDL's or the GL driver's messages, the network, a file's name or contents.
// It keeps the bytes as they came and gives them only on purpose (raw());
// written to a log stream (or any std::ostream) it is quoted by the log's one
// rule at its bound, so it can never start a line of its own nor make the log
// invalid UTF-8. There is no conversion to std::string on purpose.
class outside_text {
public:
    outside_text() = default;
    explicit outside_text(std::string text, outside_bound bound = outside_bound::name)
        : text_(std::move(text)), bound_(bound)
    {
    }

    // The bytes as they came: to act on (open, compare, draw), never to log.
    const std::string& raw() const { return text_; }
    outside_bound bound() const { return bound_; }
    bool empty() const { return text_.empty(); }
    // The text as the log writes it, for a report built as a string.
    std::string quoted() const;

    bool operator==(const outside_text&) const = default;

private:
    std::string text_;
    outside_bound bound_ = outside_bound::name;
};

// A file or folder path from outside, quoted at the bound of a path.
inline outside_text outside_path(std::string path)
{
    return outside_text(std::move(path), outside_bound::path);
}

std::ostream& operator<<(std::ostream& out, const outside_text& text);

}  // namespace kelo
