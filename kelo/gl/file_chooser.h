#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kelo::gl {

// One entry of a file-type list: "Recordings" with {"*.kvr"}.
struct file_filter {
    std::string description;
    std::vector<std::string> patterns;
};

// The file-type list in the Windows open dialog's form: description and
// pattern list (patterns separated by ';'), each ended by a NUL, the list by
// an empty description. "*.*" means every file and becomes "*". A
// description without its pattern list ends the list.
std::vector<file_filter> parse_file_filter(const char* filter);

struct file_chooser_request {
    std::vector<file_filter> filters;
    std::string folder;  // where the chooser starts; empty: its default (zenity's recent files)
};

// What asking the user for a file came to, from the chooser program to the
// open-file dialog.
enum class choice_outcome {
    chosen,       // the user chose a path
    cancelled,    // the user closed the chooser without a choice
    refused,      // the answer names no file that can be opened
    failed,       // the chooser ran and failed
    unavailable,  // no chooser is installed
};

struct file_chooser_answer {
    choice_outcome result = choice_outcome::unavailable;
    std::string path;  // what the user chose, unchecked
    // How it failed; for a refused answer its size and fault, not its bytes.
    std::string detail;
    // A failed chooser's word on its failure, what it wrote on its standard
    // error: unchecked, cut one byte past the log's bound for a long text (it
    // may name a path), so that the log's quote of it shows any cut.
    std::string failure_words = {};
};

// The longest answer a chooser may give (the system's longest path).
inline constexpr std::size_t max_chosen_path = 4096;

// Why a chooser's answer cannot name a file: more than one line, longer
// than max_chosen_path or holding a control byte. Empty when it can.
std::string chosen_path_problem(const std::string& path);

// Asks the user for one existing file. Blocks until the user answers.
class file_chooser {
public:
    virtual ~file_chooser() = default;
    virtual file_chooser_answer choose_file(const file_chooser_request& request) = 0;
};

// The desktop's chooser program: zenity, else kdialog.
std::unique_ptr<file_chooser> make_desktop_file_chooser();

// The argument arrays the chooser programs are started with; element 0 is
// the program. Each request value is one whole argument, never shell text.
std::vector<std::string> zenity_arguments(const file_chooser_request& request);
std::vector<std::string> kdialog_arguments(const file_chooser_request& request);

}  // namespace kelo::gl
