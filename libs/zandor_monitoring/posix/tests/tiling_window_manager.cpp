// A window manager for the end-to-end tests, in one of these modes.
//
// tiling_window_manager WIDTH HEIGHT does what tiling ones do: the first
// window mapped gets the tile and keeps it; every later request to move or
// size it is refused with a notice of the tile, as the ICCCM asks. Other
// windows (boxes of other programs) get what they ask. It prints
// "refused N" after each refusal. With a third argument, SIGUSR1 makes the
// tile that high (the X server's notice alone, as at the map) and it
// prints "retiled".
//
// The others float windows as a busy desktop (a compositor) does: a
// request to move or size a window is answered MS milliseconds after it
// came, in order, with the X server's notice and then the manager's own,
// as openbox does. Each prints "granted N" after each answer.
//   --grant-after MS           grants each request;
//   --grant-latest-after MS    grants only the latest of a window's
//                              requests waiting when one is due;
//   --clamp-after MS HEIGHT    grants each, no taller than HEIGHT.
//
// Each prints "ready" once it manages the screen; SIGTERM ends it.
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
volatile std::sig_atomic_t retile = 0;
bool another_manager = false;

void on_terminate(int)
{
    stop = 1;
}

void on_retile(int)
{
    retile = 1;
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

void say(const char* what, long count)
{
    std::printf("%s %ld\n", what, count);
    std::fflush(stdout);
}

// A request held until its time comes.
struct held_request {
    XConfigureRequestEvent asked;
    std::chrono::steady_clock::time_point due;
};

struct floating_mode {
    std::chrono::milliseconds delay{0};
    bool latest_only = false;
    int max_height = 0;  // 0: no bound
};

// The request as granted, then the manager's own notice of where the
// window is now.
void grant(Display* display, XConfigureRequestEvent asked, int max_height = 0)
{
    if (max_height > 0 && (asked.value_mask & CWHeight) != 0)
        asked.height = std::min(asked.height, max_height);
    XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above, asked.detail};
    XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
}

void tell_where(Display* display, Window window)
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return;
    XConfigureEvent notice{};
    notice.type = ConfigureNotify;
    notice.display = display;
    notice.event = window;
    notice.window = window;
    notice.x = x;
    notice.y = y;
    notice.width = static_cast<int>(width);
    notice.height = static_cast<int>(height);
    notice.above = None;
    XSendEvent(display, window, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&notice));
}

// The held requests that are due answered, in order; in latest-only mode
// a due request gives way to the latest one its window has waiting.
void answer_due(Display* display, std::deque<held_request>& held, const floating_mode& mode, long& granted)
{
    const auto now = std::chrono::steady_clock::now();
    while (!held.empty() && held.front().due <= now) {
        XConfigureRequestEvent asked = held.front().asked;
        held.pop_front();
        if (mode.latest_only) {
            for (auto later = held.begin(); later != held.end();) {
                if (later->asked.window == asked.window) {
                    asked = later->asked;
                    later = held.erase(later);
                } else {
                    ++later;
                }
            }
        }
        grant(display, asked, mode.max_height);
        tell_where(display, asked.window);
        XFlush(display);
        say("granted", ++granted);
    }
}

// Until SIGTERM: the events, then what is due; a wait ends at the next due time.
void manage(Display* display, int tile_width, int tile_height, int retile_height, const floating_mode& mode,
            bool tiling)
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
                held.push_back({event.xconfigurerequest, std::chrono::steady_clock::now() + mode.delay});
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == tiled) {
                tiled = 0;
            }
        }
        if (retile != 0 && retile_height > 0) {
            retile = 0;
            tile_height = retile_height;
            if (tiled != 0)
                XMoveResizeWindow(display, tiled, 0, 0, static_cast<unsigned>(tile_width),
                                  static_cast<unsigned>(tile_height));
            XSync(display, False);
            say("retiled", tile_height);
        }
        answer_due(display, held, mode, granted);
        const auto now = std::chrono::steady_clock::now();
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
    if (argc < 3)
        return 2;
    const std::string first = argv[1];
    const bool tiling = first.rfind("--", 0) != 0;
    floating_mode mode;
    if (!tiling) {
        mode.delay = std::chrono::milliseconds(std::atoi(argv[2]));
        mode.latest_only = first == "--grant-latest-after";
        if (first == "--clamp-after")
            mode.max_height = argc == 4 ? std::atoi(argv[3]) : 0;
        if (first != "--grant-after" && !mode.latest_only && mode.max_height <= 0)
            return 2;
    }
    const int width = tiling ? std::atoi(argv[1]) : 0;
    const int height = tiling ? std::atoi(argv[2]) : 0;
    const int retile_height = tiling && argc == 4 ? std::atoi(argv[3]) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    std::signal(SIGTERM, on_terminate);
    std::signal(SIGUSR1, on_retile);
    XSetErrorHandler(on_error);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (another_manager)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    manage(display, width, height, retile_height, mode, tiling);
    XCloseDisplay(display);
    return 0;
}
