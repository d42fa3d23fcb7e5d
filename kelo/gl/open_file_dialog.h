#pragma once

#include <string>

namespace kelo::gl {

class file_chooser;
class gl_window;

// Asks the user for an existing file through the desktop's chooser and
// gives the keyboard back to the owner window (the foreground GL window when
// none is given) afterwards. filter is the Windows open dialog's file-type
// list (see parse_file_filter); folder may be empty. Returns the chosen
// file's path, or "" when the user cancelled, the chooser failed, none is
// installed (an ERROR says so) or the answer is not an existing regular file.
// The current folder is the same afterwards. Main thread.
std::string open_file_dialog(const char* filter, const std::string& folder, gl_window* owner);
// The same with a given chooser.
std::string open_file_dialog(const char* filter, const std::string& folder, gl_window* owner, file_chooser& chooser);

}  // namespace kelo::gl
