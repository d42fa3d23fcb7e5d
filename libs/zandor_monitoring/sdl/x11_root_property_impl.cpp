#include "libs/zandor_monitoring/sdl/x11_root_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace kelo {

std::vector<long> read_root_cardinals(Display* display, const char* name, long count)
{
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // From the property's start: an offset past its end would be an X error.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, count, False,
                           XA_CARDINAL, &type, &format, &items, &left, &data) == Success &&
        type == XA_CARDINAL && format == 32 && data != nullptr) {
        // Xlib hands 32-bit values over as longs; 8- and 16-bit ones as
        // bytes and shorts, which read as longs would run past the data.
        const auto* first = reinterpret_cast<const long*>(data);
        values.assign(first, first + std::min(items, static_cast<unsigned long>(count)));
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

}  // namespace kelo
