#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelo::test {

// The whole content of a file; empty when it cannot be read.
inline std::string read_text_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces the file's content with the bytes of the text.
inline void write_text_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<std::string> read_lines(const std::string& path)
{
    return split_lines(read_text_file(path));
}

}  // namespace kelo::test
