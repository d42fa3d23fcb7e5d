// Recordings are files a user opens, damaged or not: loading a pair must end
// without a crash, a hang or an exhausted memory, whatever the two files
// hold. The input is the header file, a NUL byte, then the data file (no
// NUL: the header alone, with an empty data file).
#include "fuzz/fuzz_support.h"
#include "kelo/monitoring/profiler_recorder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const auto* split = static_cast<const char*>(std::memchr(text, '\0', size));
    const std::size_t header_size = split ? static_cast<std::size_t>(split - text) : size;
    const std::size_t data_offset = split ? header_size + 1 : size;
    kelo::fuzz::write_scratch_file("rec.kvr", text, header_size);
    const std::string data_path = kelo::fuzz::write_scratch_file("rec.kvrd", text + data_offset, size - data_offset);

    kelo::monitoring::recording_header header;
    kelo::monitoring::recording_frames frames;
    kelo::monitoring::recording_load_notes notes;
    const bool loaded = kelo::monitoring::profiler_recorder::load_record(data_path, header, frames, notes);
    // A refusal always says why; a load never does.
    if (loaded != notes.failure.empty())
        __builtin_trap();
    if (loaded) {
        // What a loaded recording promises its player: its frames, in order,
        // within its count.
        if (header.frame_count_ != static_cast<std::int64_t>(frames.size()))
            __builtin_trap();
        std::size_t next = 0;
        for (const auto& filled : frames.get_filled()) {
            if (filled.index < next || filled.index >= frames.size() || filled.frame.empty())
                __builtin_trap();
            next = filled.index + 1;
        }
    }
    kelo::fuzz::drain_log();
    return 0;
}
