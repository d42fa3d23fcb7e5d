#pragma once

#include <spawn.h>

namespace kelo::platform {

// What every program this process starts begins with: the signal actions
// a program expects (a broken pipe ends it), whatever this process set for
// itself (it ignores broken pipes). Made before the spawn, as everything a
// child is given: nothing runs in the child before it execs.
class child_spawn_attributes {
public:
    // In a process group of its own, the child and what it starts can be
    // ended together.
    explicit child_spawn_attributes(bool own_process_group = false);
    ~child_spawn_attributes();
    child_spawn_attributes(const child_spawn_attributes&) = delete;
    child_spawn_attributes& operator=(const child_spawn_attributes&) = delete;

    // For posix_spawn; null (the defaults) when they could not be made.
    const posix_spawnattr_t* get() const { return made_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    bool made_ = false;
};

}  // namespace kelo::platform
