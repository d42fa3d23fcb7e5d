/*
 * Writes properties of several formats and types on the real root window and checks what the
 * reader returns for each. A table gives the data written, the count asked for and the values
 * expected; one loop writes, reads and deletes each property in turn.
 */
#include "libs/zandor_monitoring/sdl/x11_root_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace kelo::test {
namespace {

// Any program may write the root window's properties: only 32-bit
// CARDINALs are read, up to the count asked for. Each case writes a
// property of a name of its own, which no other program reads.
TEST(x11_root_property, only_32_bit_cardinals_are_read_and_no_more_than_asked)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no display";
    const std::vector<unsigned char> bytes{0, 0, 0, 0, 0x80, 0x07, 0x38, 0x04, 1, 2, 3};
    const std::vector<short> shorts{0, 0, 1920, 1080};
    // Xlib takes 32-bit property data as an array of longs, even where a long has 64 bits.
    const std::vector<long> longs{0, 0, 1920, 1080, 0, 0, 1920, 1040};
    struct case_ {
        const char* what;
        Atom type;
        int format;
        const void* data;
        int items;
        long asked;
        std::vector<long> read;
    };
    const case_ cases[] = {
        {"32-bit, all asked", XA_CARDINAL, 32, longs.data(), 8, 8, longs},
        {"32-bit, fewer asked", XA_CARDINAL, 32, longs.data(), 8, 4, {0, 0, 1920, 1080}},
        {"32-bit, more asked than it holds", XA_CARDINAL, 32, longs.data(), 4, 8, {0, 0, 1920, 1080}},
        {"8-bit", XA_CARDINAL, 8, bytes.data(), 11, 8, {}},
        {"16-bit", XA_CARDINAL, 16, shorts.data(), 4, 4, {}},
        {"32-bit of another type", XA_INTEGER, 32, longs.data(), 8, 8, {}},
    };
    int index = 0;
    for (const case_& c : cases) {
        // The process id and the index keep the names apart between cases and between test runs
        // going on at once.
        const std::string name = "KELO_TEST_ROOT_CARDINALS_" + std::to_string(::getpid()) + "_" + std::to_string(index++);
        const Atom atom = XInternAtom(display, name.c_str(), False);
        XChangeProperty(display, DefaultRootWindow(display), atom, c.type, c.format, PropModeReplace,
                        static_cast<const unsigned char*>(c.data), c.items);
        // XChangeProperty only queues a request; this sends it and waits until the server has
        // handled it.
        XSync(display, False);
        EXPECT_EQ(read_root_cardinals(display, name.c_str(), c.asked), c.read) << c.what;
        // Root window properties outlive the connection that wrote them, so each case removes its
        // own.
        XDeleteProperty(display, DefaultRootWindow(display), atom);
    }
    EXPECT_TRUE(read_root_cardinals(display, "KELO_TEST_ROOT_CARDINALS_NONE", 4).empty()) << "missing";
    XCloseDisplay(display);
}

}  // namespace
}  // namespace kelo::test
