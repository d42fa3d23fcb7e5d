#include "kelo/gl/sdl/sdl_display_loss.h"

#include "kelo/log_stream.h"
#include "kelo/process_end.h"
#include "kelo/singleton.h"
#include "kelo/system/crash_report.h"

#include <SDL.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace kelo::gl::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

void say_the_display_lost()
{
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        ERROR << "the connection to the display was lost";
}

// Never returns: Xlib would end the process after it, and code going on
// would call on the dead connection. The first loss told ends the process,
// one told on another thread meanwhile waits for that end.
int on_connection_lost(Display*)
{
    say_the_display_lost();
    end_process_now(1);
}

// The process's sockets to the display's server, read by a signal handler.
constexpr int most_connections = 8;
std::atomic<int> connection_fds[most_connections];
std::atomic<int> connection_count{0};

// A local server listens at /tmp/.X11-unix/X<n> (also as an abstract name);
// one over TCP (a forwarded display) at port 6000 + <n>.
bool leads_to_a_display(int fd)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return false;
    if (peer.ss_family == AF_UNIX) {
        const auto& local = reinterpret_cast<const sockaddr_un&>(peer);
        const std::size_t offset = offsetof(sockaddr_un, sun_path);
        const std::size_t length = size > offset ? std::min<std::size_t>(size - offset, sizeof local.sun_path) : 0;
        return std::string_view(local.sun_path, length).find("/.X11-unix/X") != std::string_view::npos;
    }
    int port = -1;
    if (peer.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
    else if (peer.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
    return port >= 6000 && port < 6100;
}

void keep_connection(int fd)
{
    const int count = connection_count.load();
    for (int index = 0; index < count; ++index)
        if (connection_fds[index].load() == fd)
            return;
    if (count == most_connections)
        return;
    connection_fds[count].store(fd);
    connection_count.store(count + 1);
}

// Async-signal-safe.
bool a_connection_hung_up()
{
    const int count = connection_count.load();
    for (int index = 0; index < count; ++index) {
        pollfd connection{connection_fds[index].load(), POLLRDHUP, 0};
        if (::poll(&connection, 1, 0) == 1 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return true;
    }
    return false;
}

// Where a faulting thread asks for the end; -1 when nobody takes it.
std::atomic<int> end_request_fd{-1};

// Ends the process for a fault the display's loss explains. On a thread of
// its own: the faulting thread is in a signal handler, where the end tasks
// may not run; it waits there instead.
class display_loss_ender : public singleton<display_loss_ender> {
private:
    friend class singleton<display_loss_ender>;

    display_loss_ender()
    {
        if (::pipe2(wake_, O_CLOEXEC) != 0)
            return;
        thread_ = std::thread([this] { wait(); });
        end_request_fd.store(wake_[1]);
    }

    ~display_loss_ender()
    {
        end_request_fd.store(-1);
        if (thread_.joinable()) {
            const char stop = 's';
            while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
            }
            thread_.join();
        }
        for (const int fd : wake_)
            if (fd >= 0)
                ::close(fd);
    }

    void wait()
    {
        char asked = 0;
        ssize_t got = 0;
        do
            got = ::read(wake_[0], &asked, 1);
        while (got < 0 && errno == EINTR);
        if (got != 1 || asked != 'e')
            return;
        say_the_display_lost();
        end_process_now(1);
    }

    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// Async-signal-safe: only poll and write. A fault of the end's own work is
// a crash: the end would wait for itself.
bool explained_by_the_display(int)
{
    const int fd = end_request_fd.load();
    if (fd < 0 || this_thread_ends_the_process() || !a_connection_hung_up())
        return false;
    const char end = 'e';
    return ::write(fd, &end, 1) == 1;
}

}  // namespace
#endif

void end_on_display_loss()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(on_connection_lost);
#endif
}

void watch_display_connections()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
        const std::string name = entry.path().filename().string();
        const int fd = std::atoi(name.c_str());
        if ((fd > 0 || name == "0") && leads_to_a_display(fd))
            keep_connection(fd);
    }
    if (display_loss_ender::instance() != nullptr)
        set_fault_explanation(explained_by_the_display);
#endif
}

}  // namespace kelo::gl::sdl
