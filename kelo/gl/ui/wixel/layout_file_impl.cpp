/*
 * Reads and writes layout text as words and lines, and keeps the state of the reading in the
 * stream itself. The failbit tells nested readers to stop, while two private words of the stream
 * hold whether that failure was reported and how deep containers are nested. Functions that look
 * ahead remember the position, clear the state and seek back, so the stream must be seekable.
 * Failures meet in stop, which reports the first one and stays silent while the outer readers
 * unwind.
 */
#include "kelo/gl/ui/wixel/layout_file.h"

#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

#include <algorithm>
#include <array>

namespace kelo::wixel::layout_file {

namespace {

// Per stream: whether its current failure was reported, and how many
// container blocks are being read from it.
const int reported_slot = std::ios_base::xalloc();
// A stream's own words start at 0, so a new stream needs no set-up: nothing reported, no container
// open.
const int depth_slot = std::ios_base::xalloc();

struct place {
    std::int64_t line = 0;
    std::int64_t byte = -1;  // unknown
};

// Where the stream stands; its state is kept.
place place_of(std::istream& stream)
{
    // A failed stream gives no position, so the state is cleared for the measuring and put back at
    // the end; the caller still sees the failure.
    const std::ios_base::iostate state = stream.rdstate();
    stream.clear();
    place at;
    at.byte = static_cast<std::int64_t>(stream.tellg());
    if (at.byte >= 0 && stream.seekg(0)) {
        at.line = 1;
        std::array<char, 4096> chunk{};
        for (std::int64_t left = at.byte; left > 0 && stream;) {
            stream.read(chunk.data(), std::min<std::int64_t>(left, chunk.size()));
            const std::streamsize got = stream.gcount();
            at.line += std::count(chunk.data(), chunk.data() + got, '\n');
            left -= got;
            if (got == 0)
                break;
        }
        // The reading may have met the end of the text, and the seek back needs a good stream.
        stream.clear();
        stream.seekg(at.byte);
    }
    stream.clear(state);
    return at;
}

void cut_at_last_line_feed(std::string& text)
{
    if (const std::size_t last = text.rfind('\n'); last != std::string::npos)
        text.erase(last);
}

// "<x>" for "</x>".
std::string opening_of(const std::string& closing)
{
    return closing.size() > 2 ? "<" + closing.substr(2) : closing;
}

// An opening word: "<", a name of visible characters, ">".
bool is_tag(const std::string& word)
{
    if (word.size() < 3 || word.front() != '<' || word.back() != '>' || word[1] == '/')
        return false;
    // The characters are taken as unsigned, so bytes of 128 and above compare as large values and
    // fail the test.
    return std::all_of(word.begin() + 1, word.end() - 1,
                       [](unsigned char c) { return c > ' ' && c < 127 && c != '<' && c != '>'; });
}

}  // namespace

std::string closing_of(const std::string& opening)
{
    return opening.empty() ? "</>" : "</" + opening.substr(1);
}

void stop(std::istream& stream, const std::string& element, const std::string& why)
{
    const bool failed = stream.fail();
    // Both conditions are needed: a stream that was made good again may still carry the old mark,
    // and its new failure must be reported.
    if (failed && stream.iword(reported_slot) != 0)
        return;
    // The reason is taken before the failbit is set below; the end of the text is told apart by
    // the eofbit of the failed read.
    const std::string reason = !why.empty() ? why : stream.eof() ? "the text ends" : "a value that cannot be read";
    const place at = place_of(stream);
    stream.setstate(std::ios_base::failbit);
    stream.iword(reported_slot) = 1;
    auto report = ERROR << "layout file: reading stopped in " << element;
    if (at.byte >= 0)
        report << " at line " << at.line << ", byte " << at.byte;
    report << ": " << reason << "; the rest of the layout is not read";
}

// Takes the file and line of the calling reader, so the report points to the reader that expected
// the word and not to this helper.
bool check_closing(const std::string& word, const std::string& closing, const char* file, std::uint32_t line)
{
    if (word == closing)
        return true;
    const std::string expression = "token == \"" + closing + "\"";
    const std::string message = "layout block: expected " + closing;
    return kelo_assert_tallied(false, expression.c_str(), file, line, message.c_str());
}

void expect(std::istream& stream, const std::string& closing, const char* file, std::uint32_t line)
{
    if (!stream)
        return;
    std::string word;
    if (!(stream >> word)) {
        stop(stream, opening_of(closing));
        return;
    }
    check_closing(word, closing, file, line);
}

bool open_block(std::istream& stream, const std::string& opening)
{
    if (!stream)
        return false;
    const std::istream::pos_type start = stream.tellg();
    std::string word;
    if (stream >> word && word == opening) {
        // A good stream carries no failure of an earlier read.
        stream.iword(reported_slot) = 0;
        return true;
    }
    // A read at the end of the text sets state bits that would make the seek fail, so they are
    // cleared first.
    stream.clear();
    stream.seekg(start);
    // The tag test applies only at the very start of the text. Further on, another word just means
    // that this block is absent, and the caller can try a different one.
    if (start == 0 && !is_tag(word))
        stop(stream, opening, "the text holds no layout: it does not begin with a tag");
    return false;
}

std::string peek_word(std::istream& stream)
{
    if (!stream)
        return {};
    const std::istream::pos_type start = stream.tellg();
    std::string word;
    stream >> word;
    // Reading the last word sets the eofbit even on success; without the clear, looking ahead
    // would change what the next reader sees.
    stream.clear();
    stream.seekg(start);
    return word;
}

void skip_block(std::istream& stream, const std::string& opening)
{
    const std::string closing = closing_of(opening);
    // Counts only blocks of the same name: "<a> <a> </a> </a>" after the opening word goes 2, 1,
    // 0. Other words are passed over whatever they are.
    int depth = 1;
    std::string word;
    while (depth > 0 && stream >> word) {
        if (word == opening)
            ++depth;
        else if (word == closing)
            --depth;
    }
    if (!stream)
        stop(stream, opening);
}

bool read_line(std::istream& stream, std::string& line)
{
    if (!std::getline(stream, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::string read_lines(std::istream& stream, const std::string& closing)
{
    std::string text;
    std::string line;
    bool closed = false;
    while (read_line(stream, line)) {
        if (line == closing) {
            closed = true;
            break;
        }
        if (line.empty()) {
            cut_at_last_line_feed(text);
            continue;
        }
        text += line;
        text += '\n';
    }
    cut_at_last_line_feed(text);
    // A text that ends before the closing line fails the stream, but the lines read so far are
    // still returned.
    if (!closed)
        stop(stream, opening_of(closing));
    return text;
}

std::string read_one_line(std::istream& stream, const std::string& closing)
{
    std::string line;
    bool got = false;
    while ((got = read_line(stream, line)) && line.empty()) {
    }
    if (!got) {
        stop(stream, opening_of(closing));
        return {};
    }
    // The closing word came first, so the text is empty. The word is already consumed, and expect
    // must not look for it again.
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
    // The closing word gets a line of its own, because read_lines compares whole lines with it.
    stream << opening << '\n' << text << '\n' << closing_of(opening) << '\n';
}

// The count lives in the stream, so nested readers share it without passing it on. The object
// refers to the stream, which must outlive it.
nesting::nesting(std::istream& stream) : stream_(stream)
{
    ++stream_.iword(depth_slot);
}

nesting::~nesting()
{
    --stream_.iword(depth_slot);
}

bool nesting::too_deep() const
{
    // The object counts itself: with a max_depth of 128, the 128th container is still read and the
    // 129th is too deep.
    return stream_.iword(depth_slot) > max_depth;
}

bool nesting::full(std::istream& stream)
{
    // Asked before a nesting object exists for the inner container, hence >= here and > in
    // too_deep.
    return stream.iword(depth_slot) >= max_depth;
}

}  // namespace kelo::wixel::layout_file
