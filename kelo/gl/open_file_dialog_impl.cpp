#include "kelo/gl/open_file_dialog.h"

#include "kelo/gl/file_chooser.h"
#include "kelo/gl/gl_window.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/log_stream.h"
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

// What a chooser answers is taken only when it names an existing regular
// file, as the Windows dialog's "file must exist" demands.
std::string existing_file(const std::string& path, const std::string& start_directory)
{
    if (path.empty())
        return "";
    // The answer comes from another program: it is checked before any use,
    // so no line of the log repeats bytes it cannot hold.
    if (const std::string problem = chosen_path_problem(path); !problem.empty()) {
        WARNING << "open_file_dialog : the chooser answered no file path (" << path.size() << " bytes: " << problem
                << ")";
        return "";
    }
    std::error_code error;
    std::filesystem::path file(path);
    if (file.is_relative() && !start_directory.empty())
        file = std::filesystem::path(start_directory) / file;
    if (!std::filesystem::is_regular_file(file, error)) {
        WARNING << "open_file_dialog : not an existing file : " << path;
        return "";
    }
    return file.lexically_normal().string();
}

}  // namespace

std::string open_file_dialog(const char* filter, const std::string& folder, gl_window* owner)
{
    const std::unique_ptr<file_chooser> chooser = make_desktop_file_chooser();
    return open_file_dialog(filter, folder, owner, *chooser);
}

std::string open_file_dialog(const char* filter, const std::string& folder, gl_window* owner, file_chooser& chooser)
{
    const std::string start_directory = system_tools::get_current_directory();
    if (owner == nullptr)
        owner = foreground_window();

    file_chooser_request request;
    request.filters = parse_file_filter(filter);
    request.folder = folder;
    const file_chooser_answer answer = chooser.choose_file(request);

    std::string path;
    switch (answer.result) {
    case file_chooser_answer::outcome::chosen:
        path = existing_file(answer.path, start_directory);
        break;
    case file_chooser_answer::outcome::cancelled:
        break;
    case file_chooser_answer::outcome::failed:
        ERROR << "open_file_dialog : the file chooser failed : " << answer.detail;
        break;
    case file_chooser_answer::outcome::unavailable:
        ERROR << "open_file_dialog : no file chooser is installed (zenity or kdialog) : " << answer.detail;
        break;
    }

    if (!start_directory.empty() && system_tools::get_current_directory() != start_directory)
        system_tools::change_directory(start_directory);
    if (owner != nullptr) {
        owner->set_foreground();
        owner->set_keyboard_focus();
    }
    return path;
}

}  // namespace kelo::gl
