// A window manager for the end-to-end tests that does what tiling ones do:
// the first window mapped gets the tile (tiling_window_manager WIDTH
// HEIGHT) and keeps it; every later request to move or size it is refused
// with a notice of the tile, as the ICCCM asks. Other windows (boxes of
// other programs) get what they ask. It prints "ready" once it manages
// the screen, then "refused N" after each refusal; SIGTERM ends it.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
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

    Window tiled = 0;
    long refused = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (stop == 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapRequest) {
                const Window window = event.xmaprequest.window;
                if (tiled == 0) {
                    tiled = window;
                    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height));
                }
                XMapWindow(display, window);
            } else if (event.type == ConfigureRequest && event.xconfigurerequest.window == tiled) {
                tell_tile(display, tiled, width, height);
                std::printf("refused %ld\n", ++refused);
                std::fflush(stdout);
            } else if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& asked = event.xconfigurerequest;
                XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above,
                                       asked.detail};
                XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == tiled) {
                tiled = 0;
            }
        }
        XFlush(display);
        poll(&connection, 1, 100);
    }
    XCloseDisplay(display);
    return 0;
}
