#include "kelo/xml_tag_writer.h"

#include <cmath>

namespace kelo {

xml_tag_writer& xml_tag_writer::open_block(std::string_view name)
{
    *stream_ << '<' << name << ">\n";
    return *this;
}

xml_tag_writer& xml_tag_writer::close_block(std::string_view name)
{
    *stream_ << "</" << name << ">\n";
    return *this;
}

bool xml_tag_writer::stream_is_c_locale() const
{
    return stream_->getloc() == std::locale::classic();
}

xml_tag_writer& xml_tag_writer::write_text(std::string_view text)
{
    std::ostream& stream = *stream_;
    for (const char c : text) {
        switch (c) {
        case '<':
            stream << "&lt;";
            break;
        case '&':
            stream << "&amp;";
            break;
        case '\n':
            stream << "&#xA;";
            break;
        default:
            stream.put(c);
        }
    }
    return *this;
}

void xml_tag_writer::write_double(double value)
{
    // "nan" and "inf" cannot be read back: the reader would stop at them and
    // lose the rest of the block.
    write_number(std::isfinite(value) ? value : 0.0);
}

}  // namespace kelo
