// Packed program text is unpacked when a program does not compile as it
// is: whatever the text, unpacking must end without a crash or a hang.
#include "fuzz/fuzz_support.h"
#include "kelo/shader_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = kelo::decode_shader_text(kelo::fuzz::as_text(data, size));
    static_cast<void>(source);
    kelo::fuzz::drain_log();
    return 0;
}
