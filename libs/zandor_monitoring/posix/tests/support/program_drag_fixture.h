#pragma once

#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"

#include <string>
#include <vector>

namespace kelo::test {

// Title-bar drags as a quick hand makes them: xdotool sends each drag as one
// chain, so the program finds the whole gesture waiting before it has moved
// the window once.
class program_drag : public program_run {
protected:
    // Starts the program and waits for its title bar to be drawn and its
    // start-up done.
    void start_and_wait_for_the_bar();

    // Presses in the title bar, makes the steps (each a relative move of
    // dx, dy, with the pause between them, none when empty) and releases.
    // No --sync on the first move: after a drag the pointer is often there
    // already, and xdotool would wait for a move that never comes; the X
    // server takes one client's requests in order anyway.
    void drag(int steps, int dx, int dy, const std::string& pause = "");

    // The same drag from (x, y) on the desktop, added to an xdotool chain.
    static void add_drag(std::vector<std::string>& chain, int x, int y, int steps, int dx, int dy,
                         const std::string& pause = "");

    // Waits until the window is within 2 pixels of (x, y) and a frame has
    // been drawn there (frames are drawn once the waiting input is
    // handled), then keeps what the window shows as its new place.
    bool lands_at(int x, int y, const std::string& what);

    std::string id_;
    geometry place_;
};

}  // namespace kelo::test
