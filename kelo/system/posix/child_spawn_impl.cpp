/*
 * Prepares posix_spawn attributes that give the child the default SIGPIPE action and, on request,
 * its own process group.
 */
#include "kelo/system/posix/child_spawn.h"

#include <signal.h>

namespace kelo::platform {

child_spawn_attributes::child_spawn_attributes(bool own_process_group)
{
    if (posix_spawnattr_init(&attributes_) != 0)
        return;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    const short flags = own_process_group ? POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP : POSIX_SPAWN_SETSIGDEF;
    // Group 0 means a new group named after the child's pid; it counts only with
    // POSIX_SPAWN_SETPGROUP set.
    made_ = posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
            posix_spawnattr_setpgroup(&attributes_, 0) == 0 && posix_spawnattr_setflags(&attributes_, flags) == 0;
    // Released here, since the destructor skips attributes that were not made.
    if (!made_)
        posix_spawnattr_destroy(&attributes_);
}

child_spawn_attributes::~child_spawn_attributes()
{
    if (made_)
        posix_spawnattr_destroy(&attributes_);
}

}  // namespace kelo::platform
