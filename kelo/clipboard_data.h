#pragma once

#include "kelo/xml_stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelo {

// What travels through the clipboard inside the program: a kind of content
// and a tag-stream node holding it. Copies share the node.
struct clipboard_data {
    static constexpr const char* text_type = "text_type";
    static constexpr const char* text_tag = "text_value";

    // Text content: a new id, the type "text_type" and a "text_value" node.
    static clipboard_data from_text(const std::string& text);
    // No type and no content, under a new id.
    static clipboard_data make_empty();

    // The text for text content; empty for anything else.
    std::string get_text() const;

    // From a process-wide counter that starts at 0; 0 also for a default-built object.
    std::uint32_t id = 0;
    std::string type;
    std::shared_ptr<xml_stream> content;
};

}  // namespace kelo
