#pragma once

#include <istream>
#include <iterator>
#include <string>

namespace kelo::test {

// What a stream holds past its read position, a failed read's state cleared.
inline std::string rest_of(std::istream& stream)
{
    stream.clear();
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

}  // namespace kelo::test
