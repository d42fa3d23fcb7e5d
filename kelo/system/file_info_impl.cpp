/*
 * Fills a listing entry and derives its local date and full path on request.
 */
#include "kelo/system/file_info.h"

#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"

#include <utility>

namespace kelo {

file_info::file_info(std::string name_, std::string path_, bool is_directory_, std::int64_t last_write_time_)
    : name(std::move(name_)), path(std::move(path_)), is_directory(is_directory_), last_write_time(last_write_time_)
{
}

date_time file_info::get_date() const
{
    return system_tools::file_time_to_date_time(last_write_time);
}

std::string file_info::get_full_path() const
{
    // The name already includes its extension, so the last argument stays empty.
    return is_directory ? path : make_path(path, name, "");
}

}  // namespace kelo
