#pragma once

#include "kelo/date_time.h"
#include "kelo/monitoring/hierarchy_node.h"
#include "kelo/monitoring/profiler.h"
#include "kelo/monitoring/profiler_message.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/recording_frame.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelo::monitoring {

// What a recording holds besides its data lines: the number of frames and
// the tree of recorded profiler names from the thread entries down (the
// root's name stays empty).
struct recording_header {
    std::int64_t frame_count_ = 0;
    profiler_header_node root;
};

// What a load tells the user besides the log, each sentence ending in ".":
// why a pair could not be opened, or what of a loaded one was left out.
struct recording_load_notes {
    // Why nothing was loaded ("its data file holds no readable frame.");
    // empty when the recording loaded.
    std::string failure;
    // What a loaded recording lacks: where reading stopped and why, lines
    // ignored, frames the header counts beyond what was loaded.
    std::vector<std::string> omissions;
    // The frames the header counts, as the file holds the number (0 when it
    // counts none), the frames loaded and the data lines read.
    std::uint64_t header_frames = 0;
    std::int64_t frames = 0;
    std::int64_t lines = 0;
};

// The recording being written: while it runs, frame_count_ is the index of
// the frame being written.
struct recording_session {
    recording_header header;
    // The header node made for each recorded profiler id.
    std::map<std::uint32_t, std::shared_ptr<profiler_header_node>> nodes_;
};

// Records what a monitoring view shows: one CSV line per shown profiler and
// frame in a data file (".kvrd"), and, when the recording stops, the frame
// count and the tree of recorded names as a JSON header file (".kvr"). Both
// files are named "rec_" plus the local date and time, in the records folder.
// Every call takes the recorder's lock; the view holds it (get_mutex) around
// the rows of one frame.
class profiler_recorder {
public:
    static constexpr const char* data_extension = ".kvrd";
    static constexpr const char* header_extension = ".kvr";
    // The first line of every data file.
    static constexpr const char* column_line =
        "frame_index,signature,num_iter,cpu_last_value,cpu_min_value,cpu_max_value,cpu_total_value,"
        "cpu_usage_value,gpu_last_value,gpu_min_value,gpu_max_value,gpu_total_value,gpu_usage_value\n";
    // A data line is at most about 200 bytes; a longer one is damage.
    static constexpr std::size_t max_line_length = 4096;
    // Frames may hold no line (nothing was shown): a recording may hold this
    // many frames beyond the lines read from its data file.
    static constexpr std::int64_t max_frames_without_lines = std::int64_t{1} << 20;
    // Far above any real tree of names; a larger header file is damaged.
    static constexpr std::uint64_t max_header_file_size = std::uint64_t{64} << 20;
    // Arrays and objects a header may nest: two per level of its tree of
    // names, and a few around it.
    static constexpr std::size_t max_header_nesting = 2 * (max_header_depth + 4);
    // Recordings started within one second get the names "<name>_2" and on.
    static constexpr int max_names_per_second = 1000;

    using clock = std::function<date_time()>;

    // The clock names the files (the local time by default).
    explicit profiler_recorder(clock now = &date_time::now);
    // A running recording is stopped, so its header is written.
    ~profiler_recorder();
    profiler_recorder(const profiler_recorder&) = delete;
    profiler_recorder& operator=(const profiler_recorder&) = delete;

    // The records folder (path registry key 17), made when missing; empty
    // (the working folder) when none is set.
    static std::string get_folder();
    // "rec_" and the date and time, as in rec_2024-05-01_13h45m07.
    static std::string get_default_name(const date_time& when);
    std::string get_default_name() const;

    // Creates a new data file and writes its column line. False while a
    // recording runs or when no new file can be made: an existing file is
    // never reused, so a second recording within the same second gets the
    // next free name.
    bool start_recording();
    // Writes the profiler's line into the current frame, and names it in the
    // header tree on its first line. Nothing while idle.
    void record(const hierarchy_node& node, const profiler& source);
    // The next line goes to the next frame.
    void end_frame();
    // Closes the data file and writes the header file, which must not exist
    // yet. False when idle or when either file could not be written.
    bool stop_recording();
    bool is_recording() const;
    std::recursive_mutex& get_mutex() const { return mutex_; }

    // The header node of a view entry, made (with its missing ancestors) on
    // first use. Null for the root and host entries, which the tree leaves
    // out, for an entry cut off from its host, and past the depth and size a
    // header can be read back with.
    std::shared_ptr<profiler_header_node> get_or_create_node(const hierarchy_node& node);

    // The files of the current (or last) recording; empty before the first.
    std::string get_data_path() const;
    std::string get_header_path() const;
    // The current (or last) recording; null before the first. Under get_mutex().
    const recording_session* get_session() const { return session_.get(); }

    // One data line: frame index, id, CPU count, then the five CPU and the
    // five GPU values in the C locale's "%g" form (non-finite values as 0 or
    // the largest double).
    static void serialize(std::ostream& out, const profiler& source, std::int64_t frame_index);

    // Reads the recording of either file of a pair into the header and its
    // frames (`frames` is emptied first). Refused (false, with an ERROR
    // naming the file and the fault) only when nothing usable is there: a
    // missing file, a header that does not parse or counts no frame, a data
    // file without its column line or without a readable frame, or not
    // enough memory. Otherwise what is good is loaded: reading ends at the
    // first line that does not yield its fields (a negative count and a
    // value that is not a finite number included), or is cut, longer than
    // max_line_length or too far ahead of the lines before it (a WARNING
    // names the line); lines for frames the header does not count are
    // ignored after a WARNING, lines for negative frames skipped.
    // Afterwards header.frame_count_ is the number of frames loaded: the
    // header's count when reading reached the end (within
    // max_frames_without_lines beyond the lines read), else the frames up
    // to the last line read. `notes` tells the same in words for the user.
    static bool load_record(const std::string& path, recording_header& header, recording_frames& frames);
    static bool load_record(const std::string& path, recording_header& header, recording_frames& frames,
                            recording_load_notes& notes);

private:
    bool write_header();

    mutable std::recursive_mutex mutex_;
    bool recording_ = false;
    clock now_;
    std::unique_ptr<recording_session> session_;
    std::string data_path_;
    std::string header_path_;
    std::unique_ptr<std::ofstream> data_stream_;
    bool names_full_reported_ = false;
};

}  // namespace kelo::monitoring
