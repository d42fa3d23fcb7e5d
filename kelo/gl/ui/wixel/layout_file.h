#pragma once

#include "kelo/gl/ui/wixel/geometry.h"

#include <istream>
#include <ostream>
#include <string>

// Tokens of the layout blocks that items and containers write and read:
// words separated by blanks and line feeds, each value between an opening
// and a closing word.
namespace kelo::wixel::layout_file {

// The closing word of an opening word: "<x>" gives "</x>".
std::string closing_of(const std::string& opening);

// Reads the next word; a contract report names the closing word that was
// expected when it is another one (reading goes on).
void expect(std::istream& stream, const std::string& closing);

// Reads a word when the stream starts with the expected one; otherwise the
// stream goes back to where it was and false is returned.
bool open_block(std::istream& stream, const std::string& opening);

// Skips a block whose opening word was just read, nested copies included.
void skip_block(std::istream& stream, const std::string& opening);

// Text on its own lines up to a line that is the closing word; empty lines
// are dropped with the line feed before them.
std::string read_lines(std::istream& stream, const std::string& closing);
// One line of text after blank lines, then the closing word.
std::string read_one_line(std::istream& stream, const std::string& closing);

void write_pair(std::ostream& stream, const char* opening, std::int32_t a, std::int32_t b);
void write_lines(std::ostream& stream, const char* opening, const std::string& text);

// A value and its closing word.
template <class T>
void read_value(std::istream& stream, const std::string& opening, T& value)
{
    stream >> value;
    if (stream)
        expect(stream, closing_of(opening));
}

inline void read_pair(std::istream& stream, const std::string& opening, std::int32_t& a, std::int32_t& b)
{
    stream >> a >> b;
    if (stream)
        expect(stream, closing_of(opening));
}

template <class T>
void write_value(std::ostream& stream, const char* opening, const T& value)
{
    stream << opening << ' ' << value << ' ' << closing_of(opening) << ' ';
}

}  // namespace kelo::wixel::layout_file
