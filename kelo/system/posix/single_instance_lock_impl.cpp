#include "kelo/system/posix/single_instance_lock.h"

#include "kelo/log_stream.h"
#include "kelo/string_utils.h"
#include "kelo/system/error_string.h"
#include "kelo/system/system_tools.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelo {

namespace platform {

outside_text single_instance_lock_path(const std::string& name, const outside_text& runtime_folder,
                                       unsigned user_id)
{
    std::string file_name = name;
    for (char& c : file_name)
        if (c == '/')
            c = '_';
    if (!runtime_folder.empty())
        return outside_path(make_path(runtime_folder.raw(), file_name, ".lock"));
    return outside_path(make_path("/tmp", file_name + "-" + std::to_string(user_id), ".lock"));
}

}  // namespace platform

namespace {

// The reason is the program's words or the system's (outside text).
template <class reason_text>
void log_unavailable(const outside_text& path, const reason_text& reason)
{
    ERROR.module("system") << "single instance: the lock file " << path << " cannot be used: " << reason;
}

}  // namespace

system_tools::instance_claim system_tools::claim_single_instance(const std::string& name)
{
    if (name.empty())
        return instance_claim::unavailable;
    const uid_t user = ::geteuid();
    const outside_text path =
        platform::single_instance_lock_path(name, get_environment_variable("XDG_RUNTIME_DIR"), user);

    // O_NOFOLLOW: a link planted under the name in a shared folder is refused.
    const int fd = ::open(path.raw().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        log_unavailable(path, platform::last_error_string());
        return instance_claim::unavailable;
    }
    // A file someone else made under the name says nothing about this user's
    // instances, even when its maker holds a lock on it.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != user) {
        ::close(fd);
        log_unavailable(path, "it is not a file of user " + std::to_string(user));
        return instance_claim::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return instance_claim::held_elsewhere;
        log_unavailable(path, platform::error_string(error));
        return instance_claim::unavailable;
    }
    // Held, deliberately never closed, until the process ends.
    return instance_claim::claimed;
}

bool system_tools::is_single_instance(const std::string& name)
{
    return claim_single_instance(name) == instance_claim::claimed;
}

}  // namespace kelo
