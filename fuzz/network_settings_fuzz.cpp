// A ".kv" settings file is whatever file the user picks: loading it must end
// without a crash, a hang or deep recursion, whatever it holds.
#include "fuzz/fuzz_support.h"
#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/profiler_network_settings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One manager for the whole run, never started: its mesh only loads.
    static kelo::monitoring::profiler_network_manager manager(nullptr);
    const std::string path =
        kelo::fuzz::write_scratch_file("settings.kv", reinterpret_cast<const char*>(data), size);
    kelo::monitoring::load_network_settings(path, manager);
    kelo::fuzz::drain_log();
    return 0;
}
