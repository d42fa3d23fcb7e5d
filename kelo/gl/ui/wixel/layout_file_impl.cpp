#include "kelo/gl/ui/wixel/layout_file.h"

#include "kelo/kelo_assert.h"

namespace kelo::wixel::layout_file {

std::string closing_of(const std::string& opening)
{
    return opening.empty() ? "</>" : "</" + opening.substr(1);
}

void expect(std::istream& stream, const std::string& closing)
{
    std::string word;
    stream >> word;
    const std::string message = "layout block: expected " + closing;
    KELO_ASSERT(word == closing, message.c_str());
}

bool open_block(std::istream& stream, const std::string& opening)
{
    const std::istream::pos_type start = stream.tellg();
    std::string word;
    if (stream >> word && word == opening)
        return true;
    stream.clear();
    stream.seekg(start);
    return false;
}

void skip_block(std::istream& stream, const std::string& opening)
{
    const std::string closing = closing_of(opening);
    int depth = 1;
    std::string word;
    while (depth > 0 && stream >> word) {
        if (word == opening)
            ++depth;
        else if (word == closing)
            --depth;
    }
}

namespace {

void cut_at_last_line_feed(std::string& text)
{
    if (const std::size_t last = text.rfind('\n'); last != std::string::npos)
        text.erase(last);
}

}  // namespace

std::string read_lines(std::istream& stream, const std::string& closing)
{
    std::string text;
    std::string line;
    while (std::getline(stream, line)) {
        if (line == closing)
            break;
        if (line.empty()) {
            cut_at_last_line_feed(text);
            continue;
        }
        text += line;
        text += '\n';
    }
    cut_at_last_line_feed(text);
    return text;
}

std::string read_one_line(std::istream& stream, const std::string& closing)
{
    std::string line;
    while (std::getline(stream, line) && line.empty()) {
    }
    if (line == closing)
        return {};
    expect(stream, closing);
    return line;
}

void write_pair(std::ostream& stream, const char* opening, std::int32_t a, std::int32_t b)
{
    stream << opening << ' ' << a << ' ' << b << ' ' << closing_of(opening) << ' ';
}

void write_lines(std::ostream& stream, const char* opening, const std::string& text)
{
    stream << opening << '\n' << text << '\n' << closing_of(opening) << '\n';
}

}  // namespace kelo::wixel::layout_file
