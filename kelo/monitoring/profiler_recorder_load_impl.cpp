#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/outside_text.h"
#include "kelo/system/system_tools.h"
#include "kelo/text_encoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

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

// Only a regular file is opened: a named pipe would hold the window until
// something writes to it, and a folder reads as an empty file.
file_ptr open_recording_file(const std::string& path, outside_text& problem)
{
    return file_ptr(system_tools::open_regular_file(path, problem));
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

// One data line: frame index, id, count and the ten values.
bool parse_line(std::string_view text, std::int64_t& frame_index, recorded_profiler& line)
{
    line_parser parser(text);
    std::int64_t id = 0;
    std::int64_t count = 0;
    if (!parser.number(frame_index) || !parser.separator() || !parser.number(id) || !parser.separator() ||
        !parser.number(count))
        return false;
    // The low 32 bits of the id, so that ids written above 2^31 come back.
    line.id = static_cast<std::uint32_t>(id);
    // The recorder writes no negative count and no value that is not a
    // finite number: such a line is damaged.
    if (count < 0 || count > std::numeric_limits<std::int32_t>::max())
        return false;
    line.count = static_cast<std::int32_t>(count);
    for (double* side : {line.cpu, line.gpu}) {
        for (int i = 0; i < 5; ++i) {
            if (!parser.separator() || !parser.number(side[i]) || !std::isfinite(side[i]))
                return false;
        }
    }
    return parser.at_end();
}

// Lines of a data file, each at most max_line_length bytes: a longer one is
// never held whole, whatever the file holds.
class line_reader {
public:
    enum class status { line, cut, too_long, end };

    explicit line_reader(std::FILE* in) : in_(in), buffer_(buffer_size) {}

    // The next line without its line end; `cut` for a last line that has none.
    status next(std::string_view& line)
    {
        for (;;) {
            const char* begin = buffer_.data() + start_;
            const std::size_t available = end_ - start_;
            if (const void* found = std::memchr(begin, '\n', available)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
                if (length > profiler_recorder::max_line_length)
                    return status::too_long;
                line = std::string_view(begin, length);
                start_ += length + 1;
                return status::line;
            }
            if (available > profiler_recorder::max_line_length)
                return status::too_long;
            if (at_end_) {
                if (available == 0)
                    return status::end;
                line = std::string_view(begin, available);
                start_ = end_;
                return status::cut;
            }
            fill();
        }
    }

    bool failed() const { return std::ferror(in_) != 0; }

private:
    static constexpr std::size_t buffer_size = std::size_t{64} << 10;
    static_assert(buffer_size > profiler_recorder::max_line_length + 1);

    void fill()
    {
        const std::size_t kept = end_ - start_;
        std::memmove(buffer_.data(), buffer_.data() + start_, kept);
        start_ = 0;
        end_ = kept;
        const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
        end_ += got;
        if (got == 0)
            at_end_ = true;
    }

    std::FILE* in_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

// Where the first JSON text of `text` ends (after its closing bracket; the
// whole text when it has none), or false when its arrays and objects nest
// deeper than `limit`. Strings are skipped, so brackets in names count not.
bool first_text_extent(std::string_view text, std::size_t limit, std::size_t& extent)
{
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0 && --depth == 0) {
            extent = i + 1;
            return true;
        }
    }
    extent = text.size();
    return true;
}

// A value read from a file, for a message: scalars as they are (a long text
// cut between characters), arrays and objects by their kind alone.
std::string describe(const json& value)
{
    constexpr std::size_t shown = 64;
    if (value.is_array())
        return "an array";
    if (value.is_object())
        return "an object";
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const std::size_t kept = text_encoding::utf8_cut_length(text, shown);
        if (kept < text.size())
            return json(text.substr(0, kept)).dump(-1, ' ', false, json::error_handler_t::replace) + "...";
    }
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// "its field "a" must be true or false (it is 5)".
std::string must_be(const char* field, const char* what, const json& value)
{
    return std::string("its field \"") + field + "\" must be " + what + " (it is " + describe(value) + ")";
}

// The first member of a node or its subtree whose type the reader refuses,
// in the user's words; empty when there is none. The nesting is bounded
// before.
std::string mistyped_node_member(const json& node)
{
    if (const auto name = node.find("n"); name != node.end() && !name->is_string())
        return must_be("n", "text", *name);
    if (const auto active = node.find("a"); active != node.end() && !active->is_boolean())
        return must_be("a", "true or false", *active);
    // A node without "i" is read (other writers name no ids); one holding
    // something else is damaged, not a header without ids.
    if (const auto id = node.find("i"); id != node.end() && !is_recorded_id(*id))
        return must_be("i", "a whole number from 0 to 4294967295", *id);
    const auto children = node.find("c");
    if (children == node.end() || children->is_null())
        return {};
    constexpr const char* children_rule = "an array of objects or null";
    if (!children->is_array())
        return must_be("c", children_rule, *children);
    for (const json& child : *children) {
        if (!child.is_object())
            return std::string("its field \"c\" must be ") + children_rule + " (it holds " + describe(child) + ")";
        if (std::string fault = mistyped_node_member(child); !fault.empty())
            return fault;
    }
    return {};
}

// What makes a parsed header no recording header, in the user's words;
// empty when it can be read.
std::string header_fault(const json& value)
{
    if (!value.is_object())
        return "it holds " + describe(value) + ", not an object";
    for (const char* field : {"frame_count", "root_profiler"})
        if (!value.contains(field))
            return std::string("it has no field \"") + field + "\"";
    if (const json& count = value["frame_count"]; !count.is_number_integer())
        return must_be("frame_count", "a whole number", count);
    const json& root = value["root_profiler"];
    if (!root.is_object())
        return must_be("root_profiler", "an object", root);
    return mistyped_node_member(root);
}

// "line 3, column 7" of the byte at `index`, both counted from 1, columns in
// bytes.
std::string line_and_column(std::string_view text, std::size_t index)
{
    const std::string_view before = text.substr(0, index);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const std::size_t last_break = before.rfind('\n');
    const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(index - line_start + 1);
}

// Where a header text that the library cannot read stops being JSON, in the
// user's words; `byte` counts the bytes the library read, up to and with the
// one it stopped at (one more than the text when it ran out of text).
std::string not_json(std::string_view text, std::size_t byte)
{
    if (text.empty())
        return "its header file is empty.";
    constexpr const char* refusal = "its header file is not a recording header: ";
    if (byte > text.size())
        return std::string(refusal) + "its JSON is cut short after " + line_and_column(text, text.size() - 1) + ".";
    return std::string(refusal) + "no JSON at " + line_and_column(text, byte == 0 ? 0 : byte - 1) + ".";
}

// The header's frame count as the reader counts with it. A count beyond what
// 64 signed bits hold is more than any data file can fill: it counts as the
// largest, while messages name it as the file holds it (header_frames).
std::int64_t counted_frames(const json& count, recording_load_notes& notes)
{
    if (!count.is_number_unsigned())
        return count.get<std::int64_t>();
    notes.header_frames = count.get<std::uint64_t>();
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(notes.header_frames, std::numeric_limits<std::int64_t>::max()));
}

bool read_text_file(std::FILE* in, std::uint64_t size, std::string& text)
{
    text.resize(static_cast<std::size_t>(size));
    text.resize(std::fread(text.data(), 1, text.size(), in));
    return std::ferror(in) == 0;
}

// The library's own text for the log: its "last read" part copies the file's
// bytes, which are escaped, so the log stays one line of UTF-8 text.
void log_library_error(const std::string& path, const json::exception& error)
{
    ERROR << "Profiler: Exception raised during deserialization of the recording header file " << outside_path(path)
          << ": " << outside_text(error.what()) << " (exception id " << error.id << ").";
}

bool parse_header(const std::string& path, const std::string& text, recording_header& header,
                  recording_load_notes& notes)
{
    std::size_t extent = 0;
    if (!first_text_extent(text, profiler_recorder::max_header_nesting, extent)) {
        ERROR << "Profiler: The recording header file " << outside_path(path) << " is damaged: it nests deeper than "
              << profiler_recorder::max_header_nesting << " levels.";
        notes.failure = "its header file is damaged: it nests deeper than " +
                        std::to_string(profiler_recorder::max_header_nesting) + " levels.";
        return false;
    }
    try {
        // One JSON text; whatever follows it is not read.
        const json value = json::parse(text.data(), text.data() + extent);
        if (const std::string fault = header_fault(value); !fault.empty()) {
            ERROR << "Profiler: The recording header file " << outside_path(path)
                  << " is damaged: " << outside_text(fault) << ".";
            notes.failure = "its header file is damaged: " + fault + ".";
            return false;
        }
        header.frame_count_ = counted_frames(value.at("frame_count"), notes);
        if (!from_json(value.at("root_profiler"), header.root)) {
            ERROR << "Profiler: The recording header file " << outside_path(path)
                  << " is damaged: its tree of names is deeper than " << max_header_depth << " levels or larger than "
                  << max_header_nodes << " names.";
            notes.failure = "its header file is damaged: its tree of names is deeper than " +
                            std::to_string(max_header_depth) + " levels or larger than " +
                            std::to_string(max_header_nodes) + " names.";
            return false;
        }
    } catch (const json::parse_error& error) {
        log_library_error(path, error);
        notes.failure = not_json(std::string_view(text).substr(0, extent), error.byte);
        return false;
    } catch (const json::exception& error) {
        log_library_error(path, error);
        notes.failure = "its header file is not a recording header.";
        return false;
    }
    return true;
}

// The user's words for a file of the pair that cannot be read: "its header
// file x.kvr cannot be read: it is a folder."
std::string cannot_read(const char* which, const std::string& path, const outside_text& problem)
{
    return std::string("its ") + which + " file " + quote_for_box(path, quoted_name_limit) + " cannot be read" +
           (problem.empty() ? "" : ": " + problem.boxed()) + ".";
}

bool cannot_open_header(const std::string& path, const outside_text& problem, recording_load_notes& notes)
{
    ERROR << "Profiler: Cannot open the recording header file " << outside_path(path) << (problem.empty() ? "" : ": ")
          << problem;
    notes.failure = cannot_read("header", path, problem);
    return false;
}

bool read_header(const std::string& path, recording_header& header, recording_load_notes& notes)
{
    outside_text problem;
    const file_ptr file = open_recording_file(path, problem);
    if (!file)
        return cannot_open_header(path, problem, notes);
    std::uint64_t size = 0;
    if (!system_tools::get_file_size(file.get(), size))
        return cannot_open_header(path, outside_text(), notes);
    if (size > profiler_recorder::max_header_file_size) {
        ERROR << "Profiler: The recording header file " << outside_path(path) << " is damaged: " << size
              << " bytes, more than any recording needs.";
        notes.failure =
            "its header file is damaged: " + std::to_string(size) + " bytes, more than any recording needs.";
        return false;
    }
    std::string text;
    if (!read_text_file(file.get(), size, text))
        return cannot_open_header(path, outside_text(), notes);
    return parse_header(path, text, header, notes);
}

// Frames are gathered as their lines are read: the lines of one frame
// collect in `pending` and become a part of their frame when another frame
// begins. Only frames that hold lines are kept.
class frame_builder {
public:
    // False when the frame lies further ahead than the lines read so far
    // account for: frames without lines are bounded, whatever a line claims.
    bool add(std::int64_t frame, const recorded_profiler& line)
    {
        if (frame != pending_frame_) {
            if (frame > highest_frame_) {
                if (frame >= lines_ + profiler_recorder::max_frames_without_lines)
                    return false;
                highest_frame_ = frame;
            }
            flush();
            pending_frame_ = frame;
        }
        pending_.push_back(line);
        ++lines_;
        return true;
    }

    std::int64_t get_lines() const { return lines_; }
    // The frames up to the last one that holds a line.
    std::int64_t get_frames_read() const { return highest_frame_ + 1; }

    // The recording of `count` frames.
    recording_frames take(std::int64_t count)
    {
        flush();
        return recording_frames(static_cast<std::size_t>(count), std::move(parts_));
    }

private:
    void flush()
    {
        if (pending_.empty())
            return;
        parts_.push_back({static_cast<std::size_t>(pending_frame_), {}});
        parts_.back().frame.merge(pending_);
    }

    std::vector<recording_frames::filled_frame> parts_;
    std::vector<recorded_profiler> pending_;
    std::int64_t pending_frame_ = -1;
    std::int64_t highest_frame_ = -1;
    std::int64_t lines_ = 0;
};

// Lines for frames the header does not count: ignored, reported once.
struct ignored_lines {
    std::int64_t count = 0;
    std::int64_t first_line = 0;
    std::int64_t first_frame = 0;

    void add(std::int64_t line, std::int64_t frame)
    {
        if (count++ == 0) {
            first_line = line;
            first_frame = frame;
        }
    }
};

// Where reading the data lines ended, and why when it ended early.
struct lines_read {
    bool complete = true;
    // Said after the line number: " (cut short)"; empty for a line that does
    // not yield its fields.
    std::string damage;
    std::int64_t number = 0;
};

lines_read scan_lines(line_reader& reader, std::uint64_t header_frames, frame_builder& builder,
                      ignored_lines& ignored)
{
    lines_read read;
    recorded_profiler line;
    std::int64_t frame_index = 0;
    std::string_view text;
    for (read.number = 2;; ++read.number) {
        const auto status = reader.next(text);
        if (status == line_reader::status::end)
            break;
        if (status == line_reader::status::too_long) {
            read.damage = " (longer than " + std::to_string(profiler_recorder::max_line_length) + " bytes)";
            read.complete = false;
            return read;
        }
        // Earlier versions appended a second recording of the same second to
        // the file: the first one ends at its column names.
        if (!text.empty() && is_letter(text.front()))
            break;
        if (text.empty() || text == "\r")
            continue;
        // The recorder ends every line: a last line without its end was cut,
        // and its last value may be too.
        if (status == line_reader::status::cut || !parse_line(text, frame_index, line)) {
            read.damage = status == line_reader::status::cut ? " (cut short)" : "";
            read.complete = false;
            return read;
        }
        if (frame_index < 0)
            continue;
        if (static_cast<std::uint64_t>(frame_index) >= header_frames) {
            ignored.add(read.number, frame_index);
            continue;
        }
        if (!builder.add(frame_index, line)) {
            read.damage = " (frame " + std::to_string(frame_index) + " lies further ahead than the lines before it)";
            read.complete = false;
            return read;
        }
    }
    if (reader.failed()) {
        read.damage = " (it cannot be read further)";
        read.complete = false;
    }
    return read;
}

// Reads the data lines into frames, reporting what was left out; the
// frames read stay whatever the damage.
recording_frames read_lines(line_reader& reader, const std::string& data_path, std::int64_t frame_count,
                            recording_load_notes& notes, lines_read& read)
{
    frame_builder builder;
    ignored_lines ignored;
    read = scan_lines(reader, notes.header_frames, builder, ignored);
    notes.lines = builder.get_lines();
    if (!read.complete) {
        WARNING << "Profiler: The recording data file " << outside_path(data_path) << " is damaged at line "
                << read.number << read.damage << "; reading ended there.";
        notes.omissions.push_back("Reading stopped at line " + std::to_string(read.number) +
                                  " of its data file, which is damaged there" + read.damage + ".");
    }
    if (ignored.count > 0) {
        WARNING << "Profiler: The recording data file " << outside_path(data_path)
                << " does not match its header: lines for frames beyond the " << notes.header_frames
                << " the header counts were ignored: " << ignored.count << ", the first at line " << ignored.first_line
                << " for frame " << ignored.first_frame << ".";
        notes.omissions.push_back(std::to_string(ignored.count) +
                                  (ignored.count == 1 ? " data line for a frame" : " data lines for frames") +
                                  " beyond the " + std::to_string(notes.header_frames) + " its header counts " +
                                  (ignored.count == 1 ? "was" : "were") + " left out.");
    }
    if (!read.complete)
        return builder.take(builder.get_frames_read());
    // Frames without lines at the end: as many as the header counts, within
    // what the lines read account for.
    const std::int64_t most = builder.get_lines() + profiler_recorder::max_frames_without_lines;
    if (frame_count > most) {
        WARNING << "Profiler: The recording data file " << outside_path(data_path) << " holds too few lines for the "
                << notes.header_frames << " frames its header counts: its " << builder.get_lines()
                << " lines account for " << most << " frames, which were loaded.";
        notes.omissions.push_back("The frames beyond those hold no data line: its header counts far more than "
                                  "its lines account for.");
    }
    return builder.take(std::min(frame_count, most));
}

bool out_of_memory(const std::string& data_path, std::int64_t number, recording_frames& frames,
                   recording_load_notes& notes)
{
    frames = recording_frames();
    ERROR << "Profiler: Not enough memory to load the recording data file " << outside_path(data_path) << " (at line "
          << number << ").";
    notes.failure = "there is not enough memory to load it.";
    return false;
}

bool read_data(const std::string& data_path, recording_header& header, recording_frames& frames,
               recording_load_notes& notes)
{
    outside_text problem;
    const file_ptr data = open_recording_file(data_path, problem);
    if (!data) {
        ERROR << "Profiler: Cannot open the recording data file " << outside_path(data_path) << ": " << problem;
        notes.failure = cannot_read("data", data_path, problem);
        return false;
    }
    line_reader reader(data.get());
    std::string_view text;
    const auto first = reader.next(text);
    if ((first != line_reader::status::line && first != line_reader::status::cut) || text.empty() ||
        !is_letter(text.front())) {
        ERROR << "Profiler: The recording data file " << outside_path(data_path)
              << " does not start with its column names.";
        notes.failure = "its data file does not start with its column names.";
        return false;
    }
    lines_read read;
    try {
        frames = read_lines(reader, data_path, header.frame_count_, notes, read);
    } catch (const std::bad_alloc&) {
        return out_of_memory(data_path, read.number, frames, notes);
    } catch (const std::length_error&) {
        return out_of_memory(data_path, read.number, frames, notes);
    }
    // What the caller plays back: the frames that were read.
    header.frame_count_ = static_cast<std::int64_t>(frames.size());
    notes.frames = header.frame_count_;
    if (frames.empty()) {
        ERROR << "Profiler: The recording data file " << outside_path(data_path) << " holds no readable frame.";
        // One sentence: the reason follows the box's own colon.
        notes.failure = "its data file holds no readable frame" +
                        (read.complete ? std::string()
                                       : " before line " + std::to_string(read.number) + ", where it is damaged" +
                                             read.damage) +
                        ".";
        notes.omissions.clear();
        return false;
    }
    return true;
}

}  // namespace

bool profiler_recorder::load_record(const std::string& path, recording_header& header, recording_frames& frames)
{
    recording_load_notes notes;
    return load_record(path, header, frames, notes);
}

bool profiler_recorder::load_record(const std::string& path, recording_header& header, recording_frames& frames,
                                    recording_load_notes& notes)
{
    const std::string base = remove_file_extension(path);
    const std::string header_path = base + header_extension;
    const std::string data_path = base + data_extension;
    frames.clear();
    notes = recording_load_notes();
    try {
        if (!read_header(header_path, header, notes))
            return false;
    } catch (const std::bad_alloc&) {
        ERROR << "Profiler: Not enough memory to read the recording header file " << outside_path(header_path);
        notes.failure = "there is not enough memory to read its header file.";
        return false;
    }
    if (header.frame_count_ < 1) {
        ERROR << "Profiler: The recording header file " << outside_path(header_path)
              << " holds no frame (\"frame_count\" " << header.frame_count_ << ").";
        notes.failure = "it holds no frame (\"frame_count\" " + std::to_string(header.frame_count_) + ").";
        return false;
    }
    return read_data(data_path, header, frames, notes);
}

}  // namespace kelo::monitoring
