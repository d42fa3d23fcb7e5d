#pragma once

#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kelo::test {

// SDL's box runs `zenity` from PATH when its own cannot open the display.
// For the object's life a stand-in is first on this process's PATH (and on
// that of what it starts): each start adds its arguments as a line to a
// file, then it answers as the real one does without a display (its word on
// standard error, status 1) or as one whose box was shown and answered
// (status 0).
class zenity_stand_in {
public:
    enum class answer { fails_without_a_display, shows };

    explicit zenity_stand_in(answer how)
        : path_("PATH", folder_.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"))
    {
        const std::string program = folder_ / "zenity";
        write_text_file(program, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + starts_file() + "'\n" +
                                     (how == answer::shows ? "exit 0\n"
                                                           : "echo 'cannot open display: ' >&2\nexit 1\n"));
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    // The arguments of each start, a line each; empty when it never started.
    std::string starts() const { return read_text_file(starts_file()); }

    static const char* name(answer how) { return how == answer::shows ? "zenity that shows" : "failing zenity"; }

private:
    std::string starts_file() const { return folder_ / "started"; }

    temp_folder folder_;
    scoped_environment_variable path_;
};

}  // namespace kelo::test
