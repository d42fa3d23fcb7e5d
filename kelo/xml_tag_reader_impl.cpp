#include "kelo/xml_tag_reader.h"

#include <string_view>

namespace kelo {

namespace {

// Elements being parsed on this thread, over every reader: a handler may read
// its nested block with a reader of its own on the same stream.
thread_local int parse_depth = 0;

class depth_guard {
public:
    depth_guard() { ++parse_depth; }
    ~depth_guard() { --parse_depth; }
    depth_guard(const depth_guard&) = delete;
    depth_guard& operator=(const depth_guard&) = delete;
    bool too_deep() const { return parse_depth > xml_tag_reader::max_depth; }
};

// Consumes the entity when the stream continues with it; otherwise puts the
// stream back where it was.
bool take_entity(std::istream& stream, std::string_view entity)
{
    const auto start = stream.tellg();
    for (const char expected : entity) {
        if (stream.get() != static_cast<unsigned char>(expected)) {
            stream.clear();
            stream.seekg(start);
            return false;
        }
    }
    return true;
}

}  // namespace

xml_tag_reader::~xml_tag_reader()
{
    // A handler may throw (allocation); a destructor must not.
    try {
        end();
    } catch (...) {
        stream_->setstate(std::ios::badbit);
    }
}

xml_tag_reader& xml_tag_reader::bind_handler(const std::string& tag, handler function)
{
    handlers_[tag] = std::move(function);
    return *this;
}

void xml_tag_reader::parse()
{
    std::istream& stream = *stream_;
    const depth_guard depth;
    if (depth.too_deep()) {
        stream.setstate(std::ios::failbit);
        handlers_.clear();
        return;
    }

    auto position = stream.tellg();
    std::string token = get_tag();
    // Handlers bound while this block is read (by a handler that reads a
    // nested block) collect in the reader again.
    const std::map<std::string, handler> local = std::move(handlers_);
    handlers_.clear();

    bool closed = false;
    while (!stream.fail()) {
        if (!token.empty() && token.front() == '/') {
            closed = true;
            break;
        }
        if (const auto found = local.find(token); found != local.end())
            found->second();
        else
            parse();  // no handlers bound: skips the unknown element's content
        end();
        read_closing_tag();
        position = stream.tellg();
        token = get_tag();
    }
    // The enclosing block's closing tag is left to the caller.
    if (closed)
        stream.seekg(position);
}

void xml_tag_reader::end()
{
    if (!handlers_.empty())
        parse();
    handlers_.clear();
}

std::string xml_tag_reader::get_tag()
{
    std::istream& stream = *stream_;
    std::string tag;
    int c = 0;
    while ((c = stream.get()) != std::istream::traits_type::eof() && c != '<') {
    }
    if (c == std::istream::traits_type::eof())
        return tag;
    while ((c = stream.get()) != std::istream::traits_type::eof() && c != '>')
        tag.push_back(static_cast<char>(c));
    return tag;
}

void xml_tag_reader::read_closing_tag()
{
    get_tag();
}

void xml_tag_reader::get_value(std::string& text)
{
    std::istream& stream = *stream_;
    text.clear();
    if (stream.fail())
        return;
    constexpr auto eof = std::istream::traits_type::eof();
    for (;;) {
        const int c = stream.peek();
        if (c == eof || c == '<')
            break;
        if (c == '&') {
            if (take_entity(stream, "&lt;")) {
                text.push_back('<');
            } else if (take_entity(stream, "&amp;")) {
                text.push_back('&');
            } else if (take_entity(stream, "&#xA;")) {
                text.push_back('\n');
            } else {
                stream.get();
                text.push_back('&');
            }
        } else if (c == '\n') {
            stream.get();
        } else {
            stream.get();
            text.push_back(static_cast<char>(c));
        }
        if (stream.fail())
            break;
    }
}

}  // namespace kelo
