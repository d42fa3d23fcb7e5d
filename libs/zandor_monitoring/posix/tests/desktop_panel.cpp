// A desktop's panel for the end-to-end tests, as task bars and docks are:
// a dock window along the screen's foot, HEIGHT rows high, that reserves
// its strip (_NET_WM_STRUT_PARTIAL). A window manager that publishes a work
// area (_NET_WORKAREA) then leaves the strip out of it: out of each
// desktop's area, or only out of DESKTOP's for a panel that stays on that
// desktop alone.
//
//   desktop_panel HEIGHT [DESKTOP]
//
// Prints "ready" once a window manager manages the panel (openbox marks a
// panel managed once it shows it: on its desktop, in use); SIGTERM ends it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace {

volatile std::sig_atomic_t stop = 0;

void on_terminate(int)
{
    stop = 1;
}

void set_cardinals(Display* display, Window window, const char* name, const long* values, int count)
{
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

}  // namespace

int main(int argc, char** argv)
{
    const int height = argc == 2 || argc == 3 ? std::atoi(argv[1]) : 0;
    const long desktop = argc == 3 ? std::atol(argv[2]) : 0xFFFFFFFF;
    if (height <= 0 || desktop < 0)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    std::signal(SIGTERM, on_terminate);
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int top = DisplayHeight(display, screen) - height;
    // A grey strip, which no part of the program's window is drawn in.
    const Window panel = XCreateSimpleWindow(display, RootWindow(display, screen), 0, top,
                                             static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                             0x808080);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom; then each side's start and end.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    set_cardinals(display, panel, "_NET_WM_STRUT_PARTIAL", strut, 12);
    set_cardinals(display, panel, "_NET_WM_STRUT", strut, 4);
    // On every desktop, as panels are, unless one is named: a manager counts
    // a strut only on the desktops its window is on.
    set_cardinals(display, panel, "_NET_WM_DESKTOP", &desktop, 1);
    XSizeHints place{};
    place.flags = USPosition | USSize;
    place.x = 0;
    place.y = top;
    place.width = width;
    place.height = height;
    XSetWMNormalHints(display, panel, &place);
    XSelectInput(display, panel, PropertyChangeMask);
    XMapWindow(display, panel);
    XFlush(display);
    // A manager still starting may let the map through without managing the
    // panel: then only a map of its own makes it take the panel (and count
    // its strut), so the panel is mapped again each second until the
    // manager has put its state on it.
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    bool managed = false;
    int waited_ms = 0;
    while (stop == 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (!managed && event.type == PropertyNotify && event.xproperty.atom == wm_state) {
                managed = true;
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
        if (!managed && (waited_ms += 100) >= 1000) {
            waited_ms = 0;
            XUnmapWindow(display, panel);
            XMapWindow(display, panel);
            XFlush(display);
        }
        poll(&connection, 1, 100);
    }
    XCloseDisplay(display);
    return 0;
}
