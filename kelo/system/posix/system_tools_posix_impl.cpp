/*
 * Wraps POSIX and Linux calls for folders, files, the environment and the desktop opener,
 * reporting failure by return value or message text. Paths go to the system as given, so relative
 * ones depend on the current directory, which change_directory alters for the whole process.
 * Listing a folder runs each entry through fstatat, then kinds_of, then the caller's filter, and
 * appends what is left to the caller's tree. State kept between calls is the executable's folder,
 * worked out once, and the mutex-guarded list of opener processes still to be reaped.
 */
#include "kelo/system/system_tools.h"

#include "kelo/log_stream.h"
#include "kelo/string_utils.h"
#include "kelo/system/error_string.h"
#include "kelo/system/posix/child_spawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <vector>

extern char** environ;

namespace kelo {

namespace {

std::int64_t modification_time_ns(const struct stat& info)
{
    // Widened before multiplying, so the product is 64-bit whatever the width of time_t: 2 s and 5
    // ns give 2000000005.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Dot-files are hidden; an entry that is neither a file nor a folder (device,
// socket, pipe, broken link) is a system entry. Links count as what they name.
std::uint32_t kinds_of(const std::string& name, const struct stat* info)
{
    using kind = system_tools::entry_kind;
    // Hidden is added to the other kinds, not put in their place: a folder ".git" is hidden and
    // directory at once. A null info, meaning the entry could not be examined, ends up as system.
    std::uint32_t kinds = 0;
    if (!name.empty() && name[0] == '.')
        kinds |= kind::hidden;
    if (info && S_ISDIR(info->st_mode))
        kinds |= kind::directory;
    else if (info && S_ISREG(info->st_mode))
        kinds |= kind::archive | kind::normal;
    else
        kinds |= kind::system;
    return kinds;
}

}  // namespace

bool system_tools::change_directory(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

std::string system_tools::get_current_directory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE, a buffer too small, is worth another try. The size doubles from 4096 up to
        // 1 MiB; when that is too small as well, the result is empty.
        if (errno != ERANGE || buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::string system_tools::get_executable_directory()
{
    static const std::string directory = [] {
        std::vector<char> buffer(4096);
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (length <= 0)
            return std::string();
        // readlink writes no terminating null, so the text is bounded by the returned length.
        return get_directory(std::string(buffer.data(), static_cast<std::size_t>(length)));
    }();
    return directory;
}

system_tools::result system_tools::make_directory(const std::string& path)
{
    result outcome;
    if (path.empty()) {
        outcome.message = outside_long_text("make_directory : empty path");
        return outcome;
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        outcome.code = result::created;
        return outcome;
    }
    // Saved at once, because the string building below may change errno.
    const int error = errno;
    std::string why;
    if (error == EEXIST) {
        // mkdir also gives EEXIST when a plain file has the name, so this code alone does not
        // promise a folder.
        outcome.code = result::already_exists;
        why = "path already exists";
    } else if (error == ENOENT) {
        why = "path not found";
    } else {
        // The whole message is outside text, quoted where it is logged.
        why = "with error (" + platform::error_string(error).raw() + ")";
    }
    outcome.message = outside_long_text("make directory for path " + path + " failed " + why);
    return outcome;
}

bool system_tools::is_directory(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool system_tools::file_exists(const std::string& path)
{
    struct stat info {};
    // Anything that is not a folder counts, devices and pipes included; stat follows links, so a
    // broken link does not exist here.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::FILE* system_tools::open_file(const std::string& path, const std::string& mode)
{
    return std::fopen(path.c_str(), mode.c_str());
}

std::FILE* system_tools::open_regular_file(const std::string& path, outside_text& problem)
{
    problem = outside_text();
    // Non-blocking, so that a named pipe without a writer is refused at once
    // instead of holding the caller until one comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ENOENT ? outside_text("it does not exist") : platform::last_error_string();
        return nullptr;
    }
    // The open descriptor is examined, not the path, so the file that was checked is the one read
    // even if the name is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        problem = platform::last_error_string();
    else if (S_ISDIR(info.st_mode))
        problem = outside_text("it is a folder");
    else if (!S_ISREG(info.st_mode))
        problem = outside_text("it is not a regular file");
    if (!problem.empty()) {
        ::close(fd);
        return nullptr;
    }
    // A regular file reads the same either way; the stream gets the usual form.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        problem = platform::last_error_string();
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        problem = platform::last_error_string();
        ::close(fd);
    }
    return file;
}

bool system_tools::get_file_size(std::FILE* file, std::uint64_t& size)
{
    struct stat info {};
    // The size is the system's: bytes still buffered in a stream being written are not counted. On
    // failure size is left untouched.
    if (file == nullptr || ::fstat(::fileno(file), &info) != 0 || info.st_size < 0)
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool system_tools::remove_file(const std::string& path)
{
    // Files only: a folder stays, as the callers expect.
    return ::unlink(path.c_str()) == 0;
}

bool system_tools::open_with_desktop(const std::string& path)
{
    // Openers that already ended are reaped here, so none lingers as a zombie.
    static std::mutex mutex;
    static std::vector<pid_t> started;
    std::lock_guard<std::mutex> lock(mutex);
    // With WNOHANG, waitpid gives 0 while the child runs, which keeps it listed. Its pid (just
    // reaped) or -1 (no such child to wait for) drops it.
    std::erase_if(started, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });

    std::string program = "xdg-open";
    std::string argument = path;
    // The path is passed as one argument without a shell, so spaces and quotes in it need no
    // escaping.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const kelo::platform::child_spawn_attributes attributes;
    const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, attributes.get(), argv, environ);
    if (error != 0) {
        ERROR.module("system") << "cannot open " << outside_path(path)
                               << " with xdg-open: " << platform::error_string(error);
        return false;
    }
    started.push_back(pid);
    // True means that the opener was started, not that it managed to open the path.
    return true;
}

void system_tools::list_directory(const std::shared_ptr<file_info>& root, const std::string& path,
                                  std::uint32_t filter)
{
    if (!root)
        return;
    DIR* folder = ::opendir(path.empty() ? "." : path.c_str());
    if (!folder) {
        if (count_entries(root->children) == 0)
            std::cout << "No files found" << std::endl;
        return;
    }
    const int folder_fd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        // Looked up relative to the open folder, so the current directory does not matter; flags 0
        // follow links.
        const bool known = ::fstatat(folder_fd, entry->d_name, &info, 0) == 0;
        const std::uint32_t kinds = kinds_of(name, known ? &info : nullptr);
        // One kind shared with the filter is enough, but system and hidden entries are dropped
        // even when the filter asks for them.
        if ((kinds & filter) == 0 || (kinds & entry_kind::system) || (kinds & entry_kind::hidden))
            continue;
        // info is filled in here: an entry whose lookup failed is of kind system and was skipped
        // above.
        const std::int64_t written = modification_time_ns(info);
        // A folder's node carries its own full path, a file's node the path of the folder holding
        // it.
        if (kinds & entry_kind::directory)
            root->children.push_back(std::make_shared<file_info>(name, make_path(path, name, ""), true, written));
        else
            root->children.push_back(std::make_shared<file_info>(name, path, false, written));
    }
    ::closedir(folder);
}

outside_text system_tools::get_environment_variable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // An unset variable and one set to nothing both come back empty.
    return outside_long_text(value ? std::string(value) : std::string());
}

}  // namespace kelo
