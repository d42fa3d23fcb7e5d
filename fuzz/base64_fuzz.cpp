// Base64 text is decoded from stored program texts and other outside
// sources: whatever the bytes, decoding must end without a crash or a hang.
#include "fuzz/fuzz_support.h"
#include "kelo/crypto.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> input(data, data + size);
    for (const bool allow_newlines : {false, true}) {
        std::vector<std::uint8_t> output;
        kelo::crypto::decode_base64(input, output, allow_newlines);
    }
    kelo::crypto::from_base64(kelo::fuzz::as_text(data, size));
    std::vector<std::uint8_t> normalized = input;
    kelo::crypto::normalize_base64(normalized);
    kelo::fuzz::drain_log();
    return 0;
}
