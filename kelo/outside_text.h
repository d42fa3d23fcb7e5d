#pragma once

#include <cstddef>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace kelo {

// Every text that comes from outside the program is shown and logged by the
// rules of this header, and nowhere else.

// How much of a text from outside is quoted before it is cut, in bytes: in
// the log, a long text (a path as long as the system takes one, or a text
// that may name one) and a name (or a short message); in a box, any text at
// the bound of a name.
inline constexpr std::size_t quoted_long_text_limit = 4096;
inline constexpr std::size_t quoted_name_limit = 256;

enum class outside_bound {
    name,       // a host, module or thread name, a setting's value, a short
                // message: the system's word on an error number, SDL's error
    long_text,  // a path, or a text as long as one: an exception's text, what
                // the GL driver says, a message box's text, a message naming a path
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
    // The text as a box shows it (quote_for_box at the bound of a name).
    std::string boxed() const;

    bool operator==(const outside_text&) const = default;

private:
    std::string text_;
    outside_bound bound_ = outside_bound::name;
};

// A file or folder path from outside.
inline outside_text outside_path(std::string path)
{
    return outside_text(std::move(path), outside_bound::long_text);
}

// Any other text from outside that may be as long as a path.
inline outside_text outside_long_text(std::string text)
{
    return outside_text(std::move(text), outside_bound::long_text);
}

// An exception's own text: whoever threw it chose its bytes.
outside_text exception_text(const std::exception& error);

std::ostream& operator<<(std::ostream& out, const outside_text& text);

// The text on one line that cannot pass for another: "\\" as "\\\\", line
// feed, carriage return and tab as "\\n", "\\r" and "\\t", every other
// control byte as "\\xHH". Bytes from 0x80 up stay as they are.
std::string escape_control_characters(std::string_view text);

// A text from outside as a box on screen may show it: at most `limit` bytes
// of it, escaped as above. A longer text loses its middle, shown as "...":
// its start and its end stay, so a path keeps its file name. A cut never
// splits a UTF-8 character. Bytes from 0x80 up stay, so that a name in
// Windows-1252 is drawn as such.
std::string quote_for_box(std::string_view text, std::size_t limit);

// The one form in which the log writes a text from outside (outside_text
// writes itself so; a received log message's fields are stored so):
// at most `limit` bytes of it, with "..." when cut (never inside a UTF-8
// character), as one line of valid UTF-8 that reads back unambiguously.
// It is escape_control_characters, and also every byte that is not part of
// well-formed UTF-8 as "\\xHH" and the C1 controls and the line and
// paragraph separators as "\\u0085", "\\u2028" and "\\u2029": they would
// break the line in a reader of UTF-8.
std::string quote_for_log(std::string_view text, std::size_t limit);

}  // namespace kelo
