#pragma once

// What the fuzz targets share: a scratch folder for the readers that take a
// path, and the log drained after every input.
#include "kelo/log_manager.h"
#include "kelo/tests/support/temp_folder.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace kelo::fuzz {

// A folder of this process, removed at exit.
inline const kelo::test::temp_folder& scratch_folder()
{
    static const kelo::test::temp_folder folder;
    return folder;
}

// Writes the bytes as the file `name` of the scratch folder; returns its path.
inline std::string write_scratch_file(const std::string& name, const char* data, std::size_t size)
{
    const std::string path = scratch_folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    return path;
}

inline std::string as_text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Readers log what they refuse; nothing else takes the messages here.
inline void drain_log()
{
    kelo::log_manager::instance()->take_pending();
}

}  // namespace kelo::fuzz
