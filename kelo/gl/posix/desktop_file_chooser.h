#pragma once

#include "kelo/gl/file_chooser.h"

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

    desktop_file_chooser();
    explicit desktop_file_chooser(std::vector<program> programs);

    file_chooser_answer choose_file(const file_chooser_request& request) override;

private:
    std::vector<program> programs_;
};

}  // namespace kelo::gl
