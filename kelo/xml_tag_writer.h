#pragma once

#include <concepts>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelo {

// Writes the line style of the tag stream: each leaf element as
// "<name>\nvalue\n</name>\n". Text is escaped ("&lt;", "&amp;", "&#xA;"),
// bools are "1" or "0", numbers use the stream's own flags and precision but
// always the C locale (a user's digit grouping would make them unreadable).
// A pointer to a type with a stream operator writes the pointee's block as
// the value (nested events); a null pointer writes an empty value.
class xml_tag_writer {
public:
    explicit xml_tag_writer(std::ostream& stream) : stream_(&stream) {}

    template <class T>
    xml_tag_writer& write_tag(std::string_view name, const T& value);

    // A block element's own lines: "<name>\n" before its children and
    // "</name>\n" after them.
    xml_tag_writer& open_block(std::string_view name);
    xml_tag_writer& close_block(std::string_view name);

    // The text with the three escapes and no line feeds around it.
    xml_tag_writer& write_text(std::string_view text);

    std::ostream& get_stream() { return *stream_; }

private:
    template <class T>
    void write_value(const T& value);
    void write_double(double value);
    template <class T>
    void write_number(T value);
    bool stream_is_c_locale() const;
    template <class T>
    std::string format_in_c_locale(T value) const;

    std::ostream* stream_ = nullptr;
};

namespace detail {
template <class T>
concept stream_writable = requires(std::ostream& stream, const T& value) { stream << value; };
}  // namespace detail

template <class T>
void xml_tag_writer::write_value(const T& value)
{
    if constexpr (std::same_as<T, bool>) {
        *stream_ << (value ? '1' : '0');
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
        write_text(value);
    } else if constexpr (std::floating_point<T>) {
        write_double(static_cast<double>(value));
    } else if constexpr (std::is_enum_v<T>) {
        write_value(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        // A char-sized field holds a number, not a character.
        write_number(static_cast<int>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        write_number(value);
    } else if constexpr (std::is_pointer_v<T>) {
        static_assert(detail::stream_writable<std::remove_pointer_t<T>>,
                      "write_tag of a pointer needs a stream operator for the pointee");
        if (value)
            *stream_ << *value;
    } else {
        static_assert(detail::stream_writable<T>, "write_tag<T> needs a value the stream can write");
        *stream_ << value;
    }
}

template <class T>
std::string xml_tag_writer::format_in_c_locale(T value) const
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.flags(stream_->flags());
    text.precision(stream_->precision());
    text << value;
    return text.str();
}

template <class T>
void xml_tag_writer::write_number(T value)
{
    if (stream_is_c_locale())
        *stream_ << value;
    else
        *stream_ << format_in_c_locale(value);
}

template <class T>
xml_tag_writer& xml_tag_writer::write_tag(std::string_view name, const T& value)
{
    *stream_ << '<' << name << ">\n";
    write_value(value);
    *stream_ << "\n</" << name << ">\n";
    return *this;
}

}  // namespace kelo
