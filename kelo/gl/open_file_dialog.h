#pragma once

#include "kelo/gl/file_chooser.h"

#include <string>

namespace kelo::gl {

class gl_window;

// What asking the user for a file came to.
struct open_file_choice {
    // chosen: path is an existing regular file. refused: the answer names no
    // file that can be opened. failed, unavailable: the chooser failed, or
    // none is installed. The reason says why for all three.
    choice_outcome result = choice_outcome::cancelled;
    std::string path;
    // For the user: a clause ending in "." ("/data/run.kvr does not exist.").
    // It never repeats an answer that cannot be a path.
    std::string reason;
};

// Asks the user for an existing file through the desktop's chooser and
// gives the keyboard back to the owner window (the foreground GL window when
// none is given) afterwards. filter is the Windows open dialog's file-type
// list (see parse_file_filter); the chooser starts in folder, or in the
// current folder when it is empty. An answer is taken only when it names an
// existing regular file; whatever else happened is logged and told in the
// reason, so the caller can tell the user why nothing opened. The current
// folder is the same afterwards. Main thread.
open_file_choice open_file_dialog(const char* filter, const std::string& folder, gl_window* owner);
// The same with a given chooser.
open_file_choice open_file_dialog(const char* filter, const std::string& folder, gl_window* owner,
                                  file_chooser& chooser);

}  // namespace kelo::gl
