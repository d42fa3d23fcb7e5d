#pragma once

#include "kelo/date_time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

// One entry of a folder listing.
struct file_info {
    file_info() = default;
    file_info(std::string name, std::string path, bool is_directory, std::int64_t last_write_time);

    // The last write time in local time.
    date_time get_date() const;
    // A folder's path; for a file, the path of its folder joined with its name.
    std::string get_full_path() const;

    // What a listing adds to a root record.
    std::vector<std::shared_ptr<file_info>> children;
    // The file name with its extension, or the folder's name.
    std::string name;
    // A folder's full path; for a file, the folder that holds it.
    std::string path;
    bool is_directory = false;
    // Nanoseconds since 1970-01-01 UTC.
    std::int64_t last_write_time = 0;
};

}  // namespace kelo
