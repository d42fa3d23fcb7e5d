// Profiler messages arrive as datagrams from any host on the network:
// whatever the bytes, decoding must end without a crash, a hang or deep
// recursion, and a refused text only logs.
#include "fuzz/fuzz_support.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/rate_limiter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kelo::rate_limiter rejections(kelo::monitoring::header_rejection_interval_ms);
    static std::int64_t now_ms = 0;
    kelo::monitoring::profiler_message message;
    // The clock moves on, so rate-limited reports are made too.
    now_ms += 1000;
    kelo::monitoring::deserialize(kelo::fuzz::as_text(data, size), message, rejections, now_ms);
    kelo::fuzz::drain_log();
    return 0;
}
