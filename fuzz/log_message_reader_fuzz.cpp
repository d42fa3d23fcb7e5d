// Log messages of other hosts arrive as datagrams: whatever the bytes,
// reading one must end without a crash, a hang or deep recursion.
#include "fuzz/fuzz_support.h"
#include "kelo/log_message_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kelo::log_message message = kelo::read_log_message(kelo::fuzz::as_text(data, size));
    static_cast<void>(message);
    kelo::fuzz::drain_log();
    return 0;
}
