#include "kelo/system/posix/child_spawn.h"

#include <signal.h>

namespace kelo::platform {

child_spawn_attributes::child_spawn_attributes()
{
    if (posix_spawnattr_init(&attributes_) != 0)
        return;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    made_ = posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
            posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF) == 0;
    if (!made_)
        posix_spawnattr_destroy(&attributes_);
}

child_spawn_attributes::~child_spawn_attributes()
{
    if (made_)
        posix_spawnattr_destroy(&attributes_);
}

}  // namespace kelo::platform
