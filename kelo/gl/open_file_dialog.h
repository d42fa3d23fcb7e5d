#pragma once

#include <string>

namespace kelo::gl {

class file_chooser;
class gl_window;

// What asking the user for a file came to.
struct open_file_choice {
    enum class outcome {
        chosen,     // path is an existing regular file
        cancelled,  // the user chose nothing
        refused,    // the answer names no file that can be opened; reason says why
        failed,     // the chooser failed, or none is installed; reason says why
    };
    outcome result = outcome::cancelled;
    std::string path;
    // For the user: a clause ending in "." ("/data/run.kvr does not exist.").
    // It never repeats an answer that cannot be a path.
    std::string reason;
};

// Asks the user for an existing file through the desktop's chooser and
// gives the keyboard back to the owner window (the foreground GL window when
// none is given) afterwards. filter is the Windows open dialog's file-type
// list (see parse_file_filter); folder may be empty. An answer is taken only
// when it names an existing regular file; whatever else happened is logged
// and told in the reason. The current folder is the same afterwards. Main
// thread.
open_file_choice choose_file_to_open(const char* filter, const std::string& folder, gl_window* owner);
// The same with a given chooser.
open_file_choice choose_file_to_open(const char* filter, const std::string& folder, gl_window* owner,
                                     file_chooser& chooser);

// The chosen file's path, or "" when none can be used.
std::string open_file_dialog(const char* filter, const std::string& folder, gl_window* owner);
std::string open_file_dialog(const char* filter, const std::string& folder, gl_window* owner, file_chooser& chooser);

}  // namespace kelo::gl
