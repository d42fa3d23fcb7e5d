/*
 * Runs a file chooser and turns its answer into an open_file_choice that either names an existing
 * regular file or gives a reason. open_file_dialog() notes the current folder and the owner
 * window, asks the chooser, passes the answer to take_answer(), and then restores folder and
 * focus. An answered path goes through existing_file(), which checks its text before touching the
 * file system. Failures are logged where they are found, and unusable() builds the result for the
 * caller.
 */
#include "kelo/gl/open_file_dialog.h"

#include "kelo/gl/file_chooser.h"
#include "kelo/gl/gl_window.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/system/system_tools.h"

#include <filesystem>
#include <system_error>

namespace kelo::gl {

namespace {

gl_window* foreground_window()
{
    gl_window_manager* manager = gl_window_manager::instance();
    if (manager == nullptr)
        return nullptr;
    for (gl_window* window : manager->get_windows())
        if (window->is_foreground())
            return window;
    return nullptr;
}

// The path stays empty, so only a chosen result carries one.
open_file_choice unusable(choice_outcome result, std::string reason)
{
    open_file_choice choice;
    choice.result = result;
    choice.reason = std::move(reason);
    return choice;
}

// `what` gives the size and the fault, never the answer's bytes.
open_file_choice no_file_path(const std::string& what)
{
    WARNING << "open_file_dialog : the chooser answered no file path (" << what << ")";
    return unusable(choice_outcome::refused, "the file chooser's answer is no file path (" + what + ").");
}

// Why an existing entry, or none, is no file to open: the program's words,
// and the system's word when the entry cannot be reached.
struct no_file_reason {
    // Begins with a space, since it is appended directly to the path in both the log line and the
    // reason.
    const char* words = "";
    outside_text system_word;
};

no_file_reason not_a_file(const std::filesystem::file_status& status, const std::error_code& error)
{
    // Comes before the error test because the error code may be set for a missing entry too, which
    // would then be reported as unreachable.
    if (status.type() == std::filesystem::file_type::not_found)
        return {" does not exist", {}};
    if (error)
        return {" cannot be reached", outside_text(error.message())};
    if (status.type() == std::filesystem::file_type::directory)
        return {" is a folder", {}};
    return {" is not a regular file", {}};
}

open_file_choice no_file(const std::string& path, const no_file_reason& reason)
{
    // The system's word is present only for an entry that could not be reached, giving an ending
    // such as "cannot be reached (Permission denied)."; the other cases end in a plain full stop.
    const bool told = !reason.system_word.empty();
    WARNING << "open_file_dialog : " << outside_path(path) << reason.words << (told ? " (" : "")
            << reason.system_word << (told ? ")." : ".");
    return unusable(choice_outcome::refused, quote_for_box(path, quoted_name_limit) + reason.words +
                                                 (told ? " (" + reason.system_word.boxed() + ")." : "."));
}

// What a chooser answers is taken only when it names an existing regular
// file, as the Windows dialog's "file must exist" demands.
open_file_choice existing_file(const std::string& path, const std::string& start_directory)
{
    // A chosen answer with no path counts as cancelled, the default result, and gives no reason.
    if (path.empty())
        return {};
    // The answer comes from another program: it is checked before any use,
    // so no line of the log or the screen repeats bytes it cannot hold.
    if (const std::string problem = chosen_path_problem(path); !problem.empty())
        return no_file_path(std::to_string(path.size()) + " bytes: " + problem);
    std::filesystem::path file(path);
    // Resolved against the folder noted before the chooser ran, as the current folder may have
    // changed since: "run.kvr" with "/data" becomes "/data/run.kvr".
    if (file.is_relative() && !start_directory.empty())
        file = std::filesystem::path(start_directory) / file;
    std::error_code error;
    // This overload reports errors through the code instead of throwing. It follows symbolic
    // links, so a link to a regular file is accepted; a failed query has no regular type and ends
    // in not_a_file().
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::is_regular_file(status))
        return no_file(path, not_a_file(status, error));
    open_file_choice choice;
    choice.result = choice_outcome::chosen;
    // Tidies the path as text only: "/data/./run.kvr" becomes "/data/run.kvr".
    choice.path = file.lexically_normal().string();
    return choice;
}

open_file_choice take_answer(const file_chooser_answer& answer, const std::string& start_directory)
{
    switch (answer.result) {
    case choice_outcome::chosen:
        return existing_file(answer.path, start_directory);
    case choice_outcome::cancelled:
        break;
    case choice_outcome::refused:
        return no_file_path(answer.detail);
    case choice_outcome::failed:
        // The chooser's standard error goes to the log alone; the reason for the user carries just
        // the detail, cut to the quoting limit.
        ERROR << "open_file_dialog : the file chooser failed : " << outside_text(answer.detail)
              << (answer.failure_words.empty() ? "" : "; its standard error: ")
              << outside_long_text(answer.failure_words);
        return unusable(choice_outcome::failed,
                        "the file chooser failed (" + quote_for_box(answer.detail, quoted_name_limit) + ").");
    case choice_outcome::unavailable:
        ERROR << "open_file_dialog : no file chooser is installed (zenity or kdialog) : "
              << outside_text(answer.detail);
        return unusable(choice_outcome::unavailable, "no file chooser is installed (zenity or kdialog).");
    }
    // Reached when the user cancelled: the default choice, with no log line and no reason.
    return {};
}

}  // namespace

open_file_choice open_file_dialog(const char* filter, const std::string& folder, gl_window* owner)
{
    const std::unique_ptr<file_chooser> chooser = make_desktop_file_chooser();
    return open_file_dialog(filter, folder, owner, *chooser);
}

open_file_choice open_file_dialog(const char* filter, const std::string& folder, gl_window* owner,
                                  file_chooser& chooser)
{
    // Read before the chooser runs, because it is both the base for a relative answer and the
    // folder to return to.
    const std::string start_directory = system_tools::get_current_directory();
    // The owner is settled before the chooser opens, since the chooser's own window may take the
    // foreground from ours.
    if (owner == nullptr)
        owner = foreground_window();

    file_chooser_request request;
    request.filters = parse_file_filter(filter);
    // Named, since zenity given no folder opens its recent files instead.
    request.folder = folder.empty() ? start_directory : folder;
    const open_file_choice choice = take_answer(chooser.choose_file(request), start_directory);

    // When the starting folder could not be told, there is nothing to go back to and the current
    // one is left alone.
    if (!start_directory.empty() && system_tools::get_current_directory() != start_directory)
        system_tools::change_directory(start_directory);
    // Done for every outcome, so a cancelled or failed dialog hands the keyboard back as well.
    if (owner != nullptr) {
        owner->set_foreground();
        owner->set_keyboard_focus();
    }
    return choice;
}

}  // namespace kelo::gl
