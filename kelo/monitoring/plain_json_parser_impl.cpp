/*
 * Scans text in place between p_ and end_: a step that succeeds leaves p_ just past what it
 * accepted.
 */
#include "kelo/monitoring/plain_json_parser.h"

namespace kelo::monitoring {

void plain_json_parser::skip_space()
{
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
        ++p_;
}

bool plain_json_parser::read_string()
{
    // The caller stands on the opening quote, which is skipped unchecked.
    const char* const start = ++p_;
    while (p_ != end_) {
        const auto byte = static_cast<unsigned char>(*p_);
        if (byte == '"') {
            buffer_.assign(start, p_);
            ++p_;
            return true;
        }
        // With escapes refused, buffer_ can take the bytes unchanged.
        if (byte < 0x20 || byte >= 0x80 || byte == '\\')
            return false;
        ++p_;
    }
    return false;
}

bool plain_json_parser::literal(std::string_view word)
{
    // Length first, so the view never reaches past end_.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
        return false;
    p_ += word.size();
    return true;
}

}  // namespace kelo::monitoring
