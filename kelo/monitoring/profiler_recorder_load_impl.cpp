#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/system/system_tools.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

namespace kelo::monitoring {

namespace {

using json = nlohmann::json;

// The path without its extension; a "." in a folder name is no extension.
std::string remove_file_extension(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    const auto separator = system_tools::find_last_separator(path);
    if (separator != std::string::npos && separator > dot)
        return path;
    return path.substr(0, dot);
}

bool file_size_of(const std::string& path, std::uint64_t& size)
{
    std::error_code error;
    const auto found = std::filesystem::file_size(path, error);
    if (error)
        return false;
    size = found;
    return true;
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One data line, read the way it is written: decimal fields separated by
// ",", blanks allowed before a number, nothing after the last one.
class line_parser {
public:
    explicit line_parser(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

    template <class T>
    bool number(T& value)
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t'))
            ++p_;
        if (p_ != end_ && *p_ == '+' && p_ + 1 != end_ && *(p_ + 1) != '-')
            ++p_;
        std::from_chars_result result{};
        if constexpr (std::is_floating_point_v<T>)
            result = std::from_chars(p_, end_, value, std::chars_format::general);
        else
            result = std::from_chars(p_, end_, value);
        if (result.ec != std::errc())
            return false;
        p_ = result.ptr;
        return true;
    }

    bool separator()
    {
        if (p_ == end_ || *p_ != ',')
            return false;
        ++p_;
        return true;
    }

    bool at_end()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r'))
            ++p_;
        return p_ == end_;
    }

private:
    const char* p_;
    const char* end_;
};

struct data_line {
    std::int64_t frame_index = 0;
    std::uint32_t id = 0;
    std::int32_t count = 0;
    double values[10] = {};
};

bool parse_line(std::string_view text, data_line& line)
{
    line_parser parser(text);
    std::int64_t id = 0;
    std::int64_t count = 0;
    if (!parser.number(line.frame_index) || !parser.separator() || !parser.number(id) || !parser.separator() ||
        !parser.number(count))
        return false;
    // The low 32 bits of the id, so that ids written above 2^31 come back.
    line.id = static_cast<std::uint32_t>(id);
    if (count < std::numeric_limits<std::int32_t>::min() || count > std::numeric_limits<std::int32_t>::max())
        return false;
    line.count = static_cast<std::int32_t>(count);
    for (double& value : line.values) {
        if (!parser.separator() || !parser.number(value))
            return false;
    }
    return parser.at_end();
}

void fill(profiler& target, const data_line& line)
{
    target.set_id(line.id);
    profiler_stats* sides[] = {&target.get_cpu_stats(), &target.get_gpu_stats()};
    for (int side = 0; side < 2; ++side) {
        profiler_stats& stats = *sides[side];
        const double* values = line.values + side * 5;
        // The GPU count is not recorded: both sides take the CPU count.
        stats.count = line.count;
        stats.last = values[0];
        stats.min = values[1];
        stats.max = values[2];
        stats.total = values[3];
        stats.usage = values[4];
    }
}

bool read_header(const std::string& path, recording_header& header)
{
    std::uint64_t size = 0;
    if (!file_size_of(path, size)) {
        ERROR << "Profiler: Cannot open the recording header file " << path;
        return false;
    }
    if (size > profiler_recorder::max_header_file_size) {
        ERROR << "Profiler: The recording header file " << path << " is damaged: " << size
              << " bytes, more than any recording needs.";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        ERROR << "Profiler: Cannot open the recording header file " << path;
        return false;
    }
    try {
        // One JSON text; whatever follows it is not read.
        json value;
        in >> value;
        const json& count = value.at("frame_count");
        if (!count.is_number_integer()) {
            ERROR << "Profiler: The recording header file " << path << " is damaged: \"frame_count\" is "
                  << count.dump() << ".";
            return false;
        }
        header.frame_count_ = count.get<std::int64_t>();
        if (!from_json(value.at("root_profiler"), header.root)) {
            ERROR << "Profiler: The recording header file " << path << " is damaged: its tree of names is deeper than "
                  << max_header_depth << " levels or larger than " << max_header_nodes << " names.";
            return false;
        }
    } catch (const json::exception& error) {
        ERROR << "Profiler: Exception raised during deserialization of header recording file: " << error.what()
              << "\n exception id: " << error.id;
        return false;
    }
    return true;
}

}  // namespace

bool profiler_recorder::load_record(const std::string& path, recording_header& header,
                                    std::vector<recording_frame>& frames)
{
    const std::string base = remove_file_extension(path);
    const std::string header_path = base + header_extension;
    const std::string data_path = base + data_extension;
    if (!read_header(header_path, header))
        return false;
    if (header.frame_count_ < 1) {
        ERROR << "Profiler: The recording " << header_path << " holds no frame (\"frame_count\" "
              << header.frame_count_ << ").";
        return false;
    }

    // The frame list is sized from the header: only as far as the data file
    // can account for, so a damaged count cannot exhaust memory.
    std::uint64_t data_size = 0;
    if (!file_size_of(data_path, data_size)) {
        ERROR << "Profiler: Cannot open the recording data file " << data_path;
        return false;
    }
    const auto line_capacity = static_cast<std::int64_t>(data_size / min_line_length);
    if (header.frame_count_ > line_capacity + max_frames_without_lines) {
        ERROR << "Profiler: The recording " << header_path << " does not match its data file: it counts "
              << header.frame_count_ << " frames, the data file of " << data_size << " bytes holds at most "
              << line_capacity << " lines.";
        return false;
    }
    std::ifstream data(data_path, std::ios::binary);
    if (!data.is_open()) {
        ERROR << "Profiler: Cannot open the recording data file " << data_path;
        return false;
    }
    std::string text;
    if (!std::getline(data, text) || text.empty() || !is_letter(text.front())) {
        ERROR << "Profiler: The recording data file " << data_path << " does not start with its column names.";
        return false;
    }
    frames.resize(static_cast<std::size_t>(header.frame_count_));

    data_line line;
    for (std::int64_t number = 2; std::getline(data, text); ++number) {
        // Earlier versions appended a second recording of the same second to
        // the file: the first one ends at its column names.
        if (!text.empty() && is_letter(text.front()))
            break;
        if (text.empty() || text == "\r")
            continue;
        // The recorder ends every line: a last line without its end was cut.
        if (data.eof() || !parse_line(text, line)) {
            ERROR << "Profiler: The recording data file " << data_path << " is damaged at line " << number
                  << (data.eof() ? " (cut short)." : ".");
            return false;
        }
        if (line.frame_index < 0 || line.frame_index >= header.frame_count_) {
            ERROR << "Profiler: The recording data file " << data_path << " does not match its header: line "
                  << number << " is for frame " << line.frame_index << ", the header counts "
                  << header.frame_count_ << " frames.";
            return false;
        }
        // The first line of an id in a frame wins.
        const auto [entry, added] = frames[static_cast<std::size_t>(line.frame_index)].try_emplace(line.id);
        if (added)
            fill(entry->second, line);
    }
    if (data.bad()) {
        ERROR << "Profiler: Cannot read the recording data file " << data_path;
        return false;
    }
    return true;
}

}  // namespace kelo::monitoring
