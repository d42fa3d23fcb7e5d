#pragma once

#include "kelo/date_time.h"
#include "kelo/outside_text.h"
#include "kelo/singleton.h"
#include "kelo/system/file_info.h"
#include "kelo/system/key_modifiers_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

// A C file closed when it goes out of scope.
struct file_close {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_ptr = std::unique_ptr<std::FILE, file_close>;

// The operating system's services the program uses: folders and files, the
// environment, the machine, single instance, modifier keys and the mouse
// cursor. The cursor operations belong to the one instance() and are called
// from the main thread; the others are static and take no locks.
class system_tools : public singleton<system_tools> {
public:
    // Outcome of creating a folder.
    struct result {
        static constexpr std::int32_t created = 0;
        static constexpr std::int32_t already_exists = 1;
        static constexpr std::int32_t failed = 2;

        std::int32_t code = failed;
        // Names the path, so it is outside text as the path is.
        outside_text message;
    };

    // Kinds of listed entries, the bits of the listing filter.
    struct entry_kind {
        static constexpr std::uint32_t archive = 1;
        static constexpr std::uint32_t directory = 2;
        static constexpr std::uint32_t hidden = 4;
        static constexpr std::uint32_t normal = 8;
        static constexpr std::uint32_t system = 16;
    };

    // Folders and paths.
    static bool change_directory(const std::string& path);
    // Empty when the system cannot tell.
    static std::string get_current_directory();
    // The folder of the running program, worked out once.
    static std::string get_executable_directory();
    // The text before the last "/" or "\\"; the whole path when it has neither.
    static std::string get_directory(const std::string& path);
    // The later of the last "/" and the last "\\"; npos when there is neither.
    static std::size_t find_last_separator(const std::string& path);
    // Creates one folder: code 0, 1 when it exists, 2 with the reason otherwise.
    static result make_directory(const std::string& path);
    // Without recursive, only the last level is made (make_directory); with
    // it, every missing level.
    static result make_directories(const std::string& path, bool recursive);
    static bool is_directory(const std::string& path);
    // True for an existing entry that is not a folder.
    static bool file_exists(const std::string& path);
    // fopen with the mode text ("rb", "wb"); null when it fails.
    static std::FILE* open_file(const std::string& path, const std::string& mode);
    // Opens a regular file for reading ("rb") without ever waiting on what
    // the path names: a named pipe, a folder or a device is refused. Null
    // when it fails, with the reason in `problem`: "it does not exist", "it
    // is a folder", "it is not a regular file", or the system's word (so the
    // reason is outside text).
    static std::FILE* open_regular_file(const std::string& path, outside_text& problem);
    // The size of the open file, read from the file itself: its path may name
    // another file by now. False when the system cannot tell.
    static bool get_file_size(std::FILE* file, std::uint64_t& size);
    static bool remove_file(const std::string& path);
    // Opens the file with the desktop's program for it, never through a shell.
    // True when the opener was started.
    static bool open_with_desktop(const std::string& path);
    static date_time file_time_to_date_time(std::int64_t unix_time_ns);
    // Appends the entries of the folder to root's children (folders are not
    // entered). Entries whose kinds share no bit with the filter are left out,
    // and so are hidden (dot) and system (neither file nor folder) entries.
    // When the folder cannot be read and root holds nothing, "No files found"
    // goes to standard output.
    static void list_directory(const std::shared_ptr<file_info>& root, const std::string& path,
                               std::uint32_t filter);
    // The entries of the list and, recursively, of their children.
    static std::size_t count_entries(const std::vector<std::shared_ptr<file_info>>& list);

    // Process and machine.
    // Empty when the variable is unset. Outside text: the user's session sets it.
    static outside_text get_environment_variable(const std::string& name);
    // The host name; "localhost" when the system cannot tell. Outside text:
    // whoever set it up may have named the machine with any bytes.
    static outside_text get_computer_name();
    // What asking for a single-instance name gave.
    enum class instance_claim {
        claimed,         // this process holds it until it ends
        held_elsewhere,  // another process of this user holds it
        unavailable,     // no name, or its lock cannot be taken (logged with the reason)
    };
    // Claims the name for this process: the first process of the user to ask
    // gets it, and keeps it as long as it runs.
    static instance_claim claim_single_instance(const std::string& name);
    // True when claim_single_instance gives claimed.
    static bool is_single_instance(const std::string& name);
    // The modifier keys held now, as the program's windows know them.
    static key_modifiers_state get_modifier_keys();

    // Cursor. The ids are the Windows ones (kelo/system/cursor_ids.h).
    void set_cursor_shape(int id);
    // Moves the pointer to a point of a window's client area; window 0 is the
    // window that has the keyboard focus.
    void set_cursor_position(int x, int y, std::uint32_t window_id);
    void hide_cursor();
    void show_cursor();

private:
    friend class singleton<system_tools>;
    system_tools();
    ~system_tools();

    struct cursor_state;
    std::unique_ptr<cursor_state> cursors_;
};

}  // namespace kelo
