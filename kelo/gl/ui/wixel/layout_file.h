#pragma once

#include "kelo/gl/ui/wixel/geometry.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// Tokens of the layout blocks that items and containers write and read:
// words separated by blanks and line feeds, each value between an opening
// and a closing word.
//
// Layout files are outside input. A reader that cannot go on (a value it
// cannot read, the text ending inside a block, containers nested past
// max_depth) leaves the stream failed, so every reader above it stops and
// the caller of `load` sees the failure in the stream's state; the first
// stop on a stream is logged once as an ERROR that names the innermost
// element and the line and byte where reading stopped. What was read before
// stays. A text that begins with no tag holds no layout and is such a stop.
namespace kelo::wixel::layout_file {

// Containers a layout may nest inside one another. Layouts nest a few
// levels; a file could nest thousands, and every level costs each reader,
// and later the layout, drawing and lookups of the tree, a few nested calls.
inline constexpr std::int32_t max_depth = 128;

// Pixels a layout may place and size items in: far beyond any screen, and a
// few of them add up within 32 bits.
inline constexpr std::int32_t max_pixels = 1 << 24;
// The largest font size in pixels.
inline constexpr std::int32_t max_font_size = 1024;

// The values a field can use; what a file holds is brought within them.
template <class T>
struct range {
    T low;
    T high;
};
inline constexpr range<std::int32_t> coordinates{-max_pixels, max_pixels};
inline constexpr range<std::int32_t> lengths{0, max_pixels};
inline constexpr range<double> unit{0.0, 1.0};
// Values of sliders and ranges: far beyond what a widget shows, and their
// differences and products with pixel counts stay finite.
inline constexpr range<double> magnitudes{-1.0e15, 1.0e15};
// Decimals a value is shown with; a negative count means the default.
inline constexpr range<std::int32_t> decimals{-1, 17};

template <class T>
T clamped(T value, const range<T>& r)
{
    return std::clamp(value, r.low, r.high);
}

// The closing word of an opening word: "<x>" gives "</x>".
std::string closing_of(const std::string& opening);

// Stops reading at the element: the stream is left failed and, unless a
// stop on this stream was reported already, one ERROR names the element,
// why (when given) and the line and byte where reading stopped.
void stop(std::istream& stream, const std::string& element, const std::string& why = {});

// The contract check of a closing word: a word other than the closing one
// is a tallied report (token == "</x>", from the caller's file and line),
// and reading goes on. True when the word closes.
bool check_closing(const std::string& word, const std::string& closing,
                   const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE());

// Reads the next word and checks that it is the closing word. Nothing is
// read from a failed stream; a text that ends instead stops reading.
void expect(std::istream& stream, const std::string& closing, const char* file = __builtin_FILE(),
            std::uint32_t line = __builtin_LINE());

// Reads a word when the stream starts with the expected one; otherwise the
// stream goes back to where it was and false is returned. A text whose
// first word is not a tag (random bytes, an image, nothing at all) holds
// no layout: reading it stops there.
bool open_block(std::istream& stream, const std::string& opening);

// The next word, left in the stream; empty at the end of the text.
std::string peek_word(std::istream& stream);

// Skips a block whose opening word was just read, nested copies included.
void skip_block(std::istream& stream, const std::string& opening);

// Reads the words of a block whose opening word was read, up to its closing
// word, handing every other word to `element`, which reads that element's
// value. A text that ends first stops reading. The readers' own contract
// reports (tallied checks of the text, as check_closing's) come when the
// outermost block ends: each once, with its count when it repeated. Any
// other check is logged at once.
template <class Element>
void read_block(std::istream& stream, const std::string& opening, Element&& element)
{
    assert_tally faults;
    const std::string closing = closing_of(opening);
    std::string word;
    while (stream >> word && word != closing)
        element(word);
    if (!stream)
        stop(stream, opening);
}

// Text on its own lines up to a line that is the closing word; empty lines
// are dropped with the line feed before them.
std::string read_lines(std::istream& stream, const std::string& closing);
// One line of text after blank lines, then the closing word.
std::string read_one_line(std::istream& stream, const std::string& closing);
// std::getline that takes a CR LF line end as a line feed.
bool read_line(std::istream& stream, std::string& line);

void write_pair(std::ostream& stream, const char* opening, std::int32_t a, std::int32_t b);
void write_lines(std::ostream& stream, const char* opening, const std::string& text);

// One container level deeper for as long as it lives; too_deep past max_depth.
class nesting {
public:
    explicit nesting(std::istream& stream);
    ~nesting();
    nesting(const nesting&) = delete;
    nesting& operator=(const nesting&) = delete;
    bool too_deep() const;
    // No container may open inside the one being read.
    static bool full(std::istream& stream);

private:
    std::istream& stream_;
};

// A value and its closing word; a value that cannot be read stops reading.
template <class T>
void read_value(std::istream& stream, const std::string& opening, T& value)
{
    if (!(stream >> value)) {
        stop(stream, opening);
        return;
    }
    expect(stream, closing_of(opening));
}

// The same, brought within the range the field can use.
template <class T>
void read_value(std::istream& stream, const std::string& opening, T& value, const range<T>& r)
{
    T read = value;
    read_value(stream, opening, read);
    if (stream)
        value = clamped(read, r);
}

inline void read_pair(std::istream& stream, const std::string& opening, std::int32_t& a, std::int32_t& b,
                      const range<std::int32_t>& r)
{
    std::int32_t x = a;
    std::int32_t y = b;
    if (!(stream >> x >> y)) {
        stop(stream, opening);
        return;
    }
    a = clamped(x, r);
    b = clamped(y, r);
    expect(stream, closing_of(opening));
}

template <class T>
void write_value(std::ostream& stream, const char* opening, const T& value)
{
    stream << opening << ' ' << value << ' ' << closing_of(opening) << ' ';
}

}  // namespace kelo::wixel::layout_file
