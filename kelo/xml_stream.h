#pragma once

#include "kelo/kelo_assert.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelo {

// A node of the tag stream: a tag, its value and child nodes, held through
// shared pointers. The clipboard keeps its content in one.
struct xml_stream {
    explicit xml_stream(std::string tag_, std::string value_ = std::string())
        : tag(std::move(tag_)), value(std::move(value_))
    {
        KELO_ASSERT(!tag.empty(), "xml_stream::xml_stream : invalid tag");
    }

    std::int32_t kind = 1;
    std::vector<std::shared_ptr<xml_stream>> children;
    std::string tag;
    std::string value;
};

}  // namespace kelo
