#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelo {

// Reads the line style of the tag stream: "<name>\nvalue\n</name>\n" elements
// dispatched by name to handlers bound before parsing. Elements without a
// handler are skipped with their content. Fields bound by reference must
// outlive the reading; a reader given bindings reads its block at the latest
// when it goes out of scope.
//
// Input may come from other hosts, so nesting is bounded: past max_depth
// levels of elements (counted per thread, across readers) the stream is
// failed and nothing more is read.
class xml_tag_reader {
public:
    using handler = std::function<void()>;

    static constexpr int max_depth = 64;

    explicit xml_tag_reader(std::istream& stream) : stream_(&stream) {}
    xml_tag_reader(const xml_tag_reader&) = delete;
    xml_tag_reader& operator=(const xml_tag_reader&) = delete;
    // Does what end() does.
    ~xml_tag_reader();

    // Registers a handler that reads one value of type T into the field.
    // A later registration of the same tag replaces the earlier one.
    template <class T>
    xml_tag_reader& bind(const std::string& tag, T& field);

    // Registers a handler of the caller's own; it reads from get_stream().
    xml_tag_reader& bind_handler(const std::string& tag, handler function);

    // Reads one element named tag, with the handlers the registrar (called
    // with no arguments) binds; children without a handler are skipped, so
    // the whole element is consumed. When the next element has another tag,
    // or there is none, nothing is consumed and false comes back.
    template <class F>
    bool try_read(const std::string& tag, F&& registrar);

    // Reads elements and dispatches them until the closing tag of the
    // enclosing block, which stays in the stream, or the end of the stream.
    void parse();

    // When handlers are bound: parse(), then forget them.
    void end();

    // The next "<...>" token without its brackets; text before it is skipped.
    std::string get_tag();
    // Reads the next tag token and discards it; its name is not checked.
    void read_closing_tag();

    // Reads a text value up to the next "<", decoding "&lt;", "&amp;" and
    // "&#xA;" and dropping raw line feeds.
    void get_value(std::string& text);

    std::istream& get_stream() { return *stream_; }

private:
    template <class T>
    void read_value(T& field);

    std::istream* stream_ = nullptr;
    std::map<std::string, handler> handlers_;
};

namespace detail {
template <class T>
concept stream_readable = requires(std::istream& stream, T& value) { stream >> value; };
}  // namespace detail

template <class T>
void xml_tag_reader::read_value(T& field)
{
    std::istream& stream = *stream_;
    if constexpr (std::same_as<T, bool>) {
        int value = 0;
        stream >> value;
        field = value > 0;
    } else if constexpr (std::same_as<T, std::string>) {
        get_value(field);
    } else if constexpr (std::same_as<T, std::vector<int>>) {
        int value = 0;
        if (stream >> value)
            field.push_back(value);
    } else if constexpr (std::is_enum_v<T>) {
        auto value = static_cast<std::underlying_type_t<T>>(field);
        stream >> value;
        field = static_cast<T>(value);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        // A char-sized field holds a number, not a character.
        int value = field;
        stream >> value;
        field = static_cast<T>(value);
    } else {
        static_assert(detail::stream_readable<T>, "bind<T> needs a field the stream can read");
        stream >> field;
    }
}

template <class T>
xml_tag_reader& xml_tag_reader::bind(const std::string& tag, T& field)
{
    handlers_[tag] = [this, &field] { read_value(field); };
    return *this;
}

template <class F>
bool xml_tag_reader::try_read(const std::string& tag, F&& registrar)
{
    std::istream& stream = *stream_;
    if (!stream.good())
        return false;
    const auto start = stream.tellg();
    if (get_tag() != tag) {
        stream.clear();
        stream.seekg(start);
        return false;
    }
    std::forward<F>(registrar)();
    parse();
    handlers_.clear();
    read_closing_tag();
    return true;
}

}  // namespace kelo
