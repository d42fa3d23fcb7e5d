#pragma once

#include <utility>

namespace kelo {

// A button held in the program that the desktop shows up: its release may
// still be on its way, or have gone to another window.
class release_watch {
public:
    // Told, with every waiting event handled, whether the desktop shows up
    // a button the program holds. True the second time in a row: a release
    // on its way would have been read meanwhile.
    bool is_release_lost(bool shown_up) { return shown_up ? std::exchange(seen_up_, true) : (seen_up_ = false); }

private:
    bool seen_up_ = false;
};

}  // namespace kelo
