#pragma once

#include "kelo/gl/file_chooser.h"

#include <functional>
#include <string>
#include <vector>

namespace kelo::gl {

// Runs a chooser program with posix_spawnp and an argument array (no shell
// ever reads the folder or the filters) and reads the chosen path from its
// standard output. The first program that can be started answers.
class desktop_file_chooser : public file_chooser {
public:
    enum class program_kind { zenity, kdialog };
    struct program {
        std::string name;  // looked up on PATH unless it holds a '/'
        program_kind kind = program_kind::zenity;
    };

    // Asked now and then while a chooser runs: true ends its wait, the
    // chooser killed, as if closed without a choice.
    using end_check = std::function<bool()>;

    desktop_file_chooser();
    explicit desktop_file_chooser(std::vector<program> programs, end_check end_asked = {});

    file_chooser_answer choose_file(const file_chooser_request& request) override;

private:
    std::vector<program> programs_;
    end_check end_asked_;
};

}  // namespace kelo::gl
