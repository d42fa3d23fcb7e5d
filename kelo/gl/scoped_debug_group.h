#pragma once

#include <cstdint>
#include <string>

namespace kelo::gl {

// Names a stretch of GL work for debuggers while the debug-groups setting is
// on: a group is pushed for the object's lifetime and popped with it.
class scoped_debug_group {
public:
    scoped_debug_group(const std::string& message, std::uint32_t id);
    scoped_debug_group(const char* message, std::uint32_t id);
    ~scoped_debug_group();

    scoped_debug_group(const scoped_debug_group&) = delete;
    scoped_debug_group& operator=(const scoped_debug_group&) = delete;

private:
    // Pops exactly what it pushed, so a setting switched while the group is
    // open never unbalances the driver's group stack.
    bool pushed_ = false;
};

}  // namespace kelo::gl
