/*
 * Builds clipboard values, each under a fresh id from one atomic counter, and gives text back only
 * when type, node and tag all fit.
 */
#include "kelo/clipboard_data.h"

#include <atomic>

namespace kelo {

namespace {

std::uint32_t next_id()
{
    static std::atomic<std::uint32_t> counter{0};
    // Returns the count before the increment, so the first id is 0.
    return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

clipboard_data clipboard_data::from_text(const std::string& text)
{
    clipboard_data data;
    data.id = next_id();
    data.type = text_type;
    data.content = std::make_shared<xml_stream>(text_tag, text);
    return data;
}

clipboard_data clipboard_data::make_empty()
{
    clipboard_data data;
    data.id = next_id();
    return data;
}

std::string clipboard_data::get_text() const
{
    if (type != text_type || !content || content->get_tag() != text_tag)
        return std::string();
    return content->get_value();
}

}  // namespace kelo
