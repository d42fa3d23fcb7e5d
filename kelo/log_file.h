#pragma once

#include "kelo/date_time.h"
#include "kelo/outside_text.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// The dated log files of one log folder: the file lines go to now, a new one
// when asked, and the old ones whose time has come. Lines are appended to the
// file directly; nothing is copied through a temporary file or a shell.
// Not locked: the log manager serialises the calls.
class log_file {
public:
    // base_name: "log.txt" makes files "log_2026-12-12_06h11m34s.txt".
    // Notices go to out (standard output in the program); write failures to err.
    log_file(std::string base_name, std::ostream& out, std::ostream& err);

    // Makes the file of the start date in the folder the current one and
    // announces it with "Initializing Log File : " on out. An existing file of
    // the same name is kept and appended to. Files last written more than
    // retention_days before start become due for expiry. False, with
    // "Error: \nunable to open log file : " on out, when it cannot be created.
    bool begin(const std::string& folder, const date_time& start, std::uint64_t retention_days);

    // Appends the text (whole lines, each with its line feed) to the current
    // file. A failure is told once on err (again only after a write has
    // succeeded); the text of a failed append is lost to the file. False
    // when not all was written.
    bool append(std::string_view text);

    // The size of the current file as this writer knows it, without asking
    // the file system: what the file held when begun and what was appended
    // since. Cheap enough to look at after every append.
    std::uint64_t get_size() const { return size_; }
    // Reads the size from the file system and keeps it as the known size, so
    // that what another writer appended counts too; 0, and the known size
    // kept, when it cannot be read.
    std::uint64_t measure_size();

    // The path a file begun in the folder at the date would have.
    std::string make_file_path(const std::string& folder, const date_time& start) const;

    // Full paths of this program's own log files in the folder (names of the
    // form this log writes for its base name) last written before the
    // cutoff, the current file excepted. Other files and folders never count.
    std::vector<std::string> find_expired() const;
    // Whether a file name has the form of this log's files.
    bool is_own_file_name(const std::string& name) const;

    // Empty until a file was begun.
    const std::string& get_path() const { return path_; }
    const std::string& get_folder() const { return folder_; }
    const date_time& get_start_date() const { return start_date_; }
    const date_time& get_cutoff() const { return cutoff_; }

    // "_2026-12-12_06h11m34s": what tells the files of one base name apart.
    static std::string make_date_stamp(const date_time& date);

private:
    void report_failure(const std::string& what, const outside_text& reason);

    std::string base_name_;
    // The base name without its extension: the files' common prefix.
    std::string stem_;
    std::ostream* out_ = nullptr;
    std::ostream* err_ = nullptr;
    std::string folder_;
    std::string path_;
    date_time start_date_;
    date_time cutoff_;
    std::uint64_t size_ = 0;
    // Set by a reported failure, cleared by the next good append.
    bool failing_ = false;
};

}  // namespace kelo
