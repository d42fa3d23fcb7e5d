// A window manager for the end-to-end tests, in one of two modes.
//
// tiling_window_manager WIDTH HEIGHT does what tiling ones do: the first
// window mapped gets the tile and keeps it; every later request to move or
// size it is refused with a notice of the tile, as the ICCCM asks. Other
// windows (boxes of other programs) get what they ask. It prints
// "refused N" after each refusal.
//
// tiling_window_manager --grant-after MS floats windows as a busy desktop
// (a compositor) does: each request to move or size a window is granted
// MS milliseconds after it came, in order. It prints "granted N" after each.
//
// Either prints "ready" once it manages the screen; SIGTERM ends it.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <poll.h>
#include <string>

namespace {

volatile std::sig_atomic_t stop = 0;
bool another_manager = false;

void on_terminate(int)
{
    stop = 1;
}

int on_error(Display*, XErrorEvent* error)
{
    // BadAccess on the root's redirect: the screen has a manager already.
    if (error->error_code == BadAccess)
        another_manager = true;
    return 0;
}

// The notice a refused window gets: where it stays.
void tell_tile(Display* display, Window window, int width, int height)
{
    XConfigureEvent notice{};
    notice.type = ConfigureNotify;
    notice.display = display;
    notice.event = window;
    notice.window = window;
    notice.width = width;
    notice.height = height;
    notice.above = None;
    XSendEvent(display, window, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&notice));
}

// A request held until its time comes.
struct held_request {
    XConfigureRequestEvent asked;
    std::chrono::steady_clock::time_point due;
};

void grant(Display* display, const XConfigureRequestEvent& asked)
{
    XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above, asked.detail};
    XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
}

void say(const char* what, long count)
{
    std::printf("%s %ld\n", what, count);
    std::fflush(stdout);
}

// Until SIGTERM: the events, then what is due; a wait ends at the next due time.
void manage(Display* display, int tile_width, int tile_height, std::chrono::milliseconds delay, bool tiling)
{
    Window tiled = 0;
    long refused = 0;
    long granted = 0;
    std::deque<held_request> held;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (stop == 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapRequest) {
                const Window window = event.xmaprequest.window;
                if (tiling && tiled == 0) {
                    tiled = window;
                    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(tile_width),
                                      static_cast<unsigned>(tile_height));
                }
                XMapWindow(display, window);
            } else if (event.type == ConfigureRequest && tiling && event.xconfigurerequest.window == tiled) {
                tell_tile(display, tiled, tile_width, tile_height);
                say("refused", ++refused);
            } else if (event.type == ConfigureRequest && tiling) {
                grant(display, event.xconfigurerequest);
            } else if (event.type == ConfigureRequest) {
                held.push_back({event.xconfigurerequest, std::chrono::steady_clock::now() + delay});
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == tiled) {
                tiled = 0;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        while (!held.empty() && held.front().due <= now) {
            grant(display, held.front().asked);
            held.pop_front();
            XFlush(display);
            say("granted", ++granted);
        }
        XFlush(display);
        int wait_ms = 100;
        if (!held.empty())
            wait_ms = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - now).count(), 0, 100));
        poll(&connection, 1, wait_ms);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const bool tiling = std::string(argv[1]) != "--grant-after";
    const int width = tiling ? std::atoi(argv[1]) : 0;
    const int height = tiling ? std::atoi(argv[2]) : 0;
    const std::chrono::milliseconds delay(tiling ? 0 : std::atoi(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    std::signal(SIGTERM, on_terminate);
    XSetErrorHandler(on_error);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (another_manager)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    manage(display, width, height, delay, tiling);
    XCloseDisplay(display);
    return 0;
}
