// The mesh settings block is read from settings files and from a
// repository's stream: whatever the bytes, loading must end without a
// crash, a hang or deep recursion, and the block must still save.
#include "fuzz/fuzz_support.h"
#include "kelo/network/mesh_network.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never started: a load only fills the host table, port and group.
    static kelo::network::mesh_network mesh(0);
    std::istringstream in(kelo::fuzz::as_text(data, size));
    mesh.load(in);
    std::ostringstream out;
    mesh.save(out);
    kelo::fuzz::drain_log();
    return 0;
}
