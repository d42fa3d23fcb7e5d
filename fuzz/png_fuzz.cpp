// PNG files come from the skin folder and the user: whatever a file holds,
// loading it must end without a crash, a hang or a huge allocation, and a
// failed load leaves an empty picture.
#include "fuzz/fuzz_support.h"
#include "kelo/picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = kelo::fuzz::write_scratch_file("picture.png", reinterpret_cast<const char*>(data), size);
    for (const bool flip : {false, true}) {
        kelo::picture_rgba image;
        if (!kelo::picture_rgba::load_png(path, image, flip) && (image.get_size() != 0 || image.get_pixels()))
            __builtin_trap();
    }
    kelo::fuzz::drain_log();
    return 0;
}
