#pragma once

#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

// Selects the fragment program again that was current when it was made,
// however the drawing in between ends.
class program_scope {
public:
    explicit program_scope(wixel_interface& ui) : ui_(ui), mode_(ui.get_fragment_mode()) {}
    ~program_scope() { ui_.enable_fragment_program(mode_); }
    program_scope(const program_scope&) = delete;
    program_scope& operator=(const program_scope&) = delete;

private:
    wixel_interface& ui_;
    int mode_;
};

}  // namespace kelo::wixel
