#include "kelo/gl/posix/desktop_file_chooser.h"

#include "kelo/system/error_string.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelo::gl {

namespace {

// What is read of a chooser's answer; more is drained and dropped (a path
// is at most max_chosen_path bytes).
constexpr std::size_t output_limit = 65536;

struct run_result {
    int spawn_error = 0;  // 0 when the program started
    int exit_status = -1;  // -1 when it did not exit normally
    std::string output;
    bool output_cut = false;  // the program wrote more than output_limit bytes
};

run_result run_capturing_output(std::vector<std::string> arguments)
{
    run_result result;
    int pipe_ends[2] = {-1, -1};
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        result.spawn_error = errno;
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);

    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    result.spawn_error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (result.spawn_error != 0) {
        ::close(pipe_ends[0]);
        return result;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::size_t room = output_limit - result.output.size();
        const auto taken = std::min(room, static_cast<std::size_t>(got));
        result.output.append(buffer, taken);
        result.output_cut = result.output_cut || taken < static_cast<std::size_t>(got);
    }
    ::close(pipe_ends[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}

}  // namespace

desktop_file_chooser::desktop_file_chooser()
    : desktop_file_chooser({{"zenity", program_kind::zenity}, {"kdialog", program_kind::kdialog}})
{
}

desktop_file_chooser::desktop_file_chooser(std::vector<program> programs) : programs_(std::move(programs)) {}

file_chooser_answer desktop_file_chooser::choose_file(const file_chooser_request& request)
{
    file_chooser_answer answer;
    std::string tried;
    for (const auto& program : programs_) {
        std::vector<std::string> arguments =
            program.kind == program_kind::zenity ? zenity_arguments(request) : kdialog_arguments(request);
        arguments[0] = program.name;
        const run_result run = run_capturing_output(arguments);
        if (run.spawn_error != 0) {
            // The detail is outside text as a whole: it is quoted where it is shown or logged.
            tried += (tried.empty() ? "" : ", ") + program.name + ": " + platform::error_string(run.spawn_error).raw();
            continue;
        }
        if (run.exit_status == 0) {
            std::string path = run.output;
            // The programs end their answer with one line break.
            if (!path.empty() && path.back() == '\n')
                path.pop_back();
            // Whatever else the program wrote is never used, logged or shown.
            if (const std::string problem = chosen_path_problem(path); !problem.empty()) {
                answer.result = choice_outcome::refused;
                answer.detail = std::to_string(run.output.size()) + (run.output_cut ? " bytes and more: " : " bytes: ") +
                                problem;
            } else {
                answer.result = choice_outcome::chosen;
                answer.path = std::move(path);
            }
        } else if (run.exit_status == 1) {
            answer.result = choice_outcome::cancelled;
        } else {
            answer.result = choice_outcome::failed;
            answer.detail = program.name + (run.exit_status < 0 ? std::string(" did not exit normally")
                                                                 : " exited with " + std::to_string(run.exit_status));
        }
        return answer;
    }
    answer.result = choice_outcome::unavailable;
    answer.detail = tried;
    return answer;
}

std::unique_ptr<file_chooser> make_desktop_file_chooser()
{
    return std::make_unique<desktop_file_chooser>();
}

}  // namespace kelo::gl
