#include "kelo/gl/posix/desktop_file_chooser.h"

#include "kelo/gl/gl_platform.h"
#include "kelo/outside_text.h"
#include "kelo/system/error_string.h"
#include "kelo/system/posix/child_spawn.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelo::gl {

namespace {

// What is read of a chooser's answer; more is drained and dropped (a path
// is at most max_chosen_path bytes).
constexpr std::size_t output_limit = 65536;
// What is kept of its standard error: one byte past what the log quotes.
constexpr std::size_t error_limit = quoted_long_text_limit + 1;

struct run_result {
    int spawn_error = 0;  // 0 when the program started
    int exit_status = -1;  // -1 when it did not exit normally
    std::string output;
    bool output_cut = false;  // the program wrote more than output_limit bytes
    std::string errors;  // its standard error, at most error_limit bytes
    bool ended = false;  // killed: the program was asked to end
};

// One of the program's streams, read into a bounded text.
struct stream_reader {
    int fd;
    std::string& text;
    std::size_t limit;
    bool cut = false;

    // False once the stream is closed or fails.
    bool read_some()
    {
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            return true;
        if (got <= 0)
            return false;
        const std::size_t room = limit - text.size();
        const auto taken = std::min(room, static_cast<std::size_t>(got));
        text.append(buffer, taken);
        cut = cut || taken < static_cast<std::size_t>(got);
        return true;
    }
};

// How often a running chooser's wait asks whether the program must end.
constexpr int end_check_ms = 100;

// Both streams are read as they come until the program closes them: one
// left unread could fill and block the program on it. False when the end
// check asked to stop first.
bool read_until_closed(stream_reader& output, stream_reader& errors, const desktop_file_chooser::end_check& end_asked)
{
    pollfd polled[2] = {{output.fd, POLLIN, 0}, {errors.fd, POLLIN, 0}};
    stream_reader* readers[2] = {&output, &errors};
    int open = 2;
    while (open > 0) {
        if (end_asked && end_asked())
            return false;
        const int ready = ::poll(polled, 2, end_asked ? end_check_ms : -1);
        if (ready <= 0) {
            if (ready == 0 || errno == EINTR)
                continue;
            return true;
        }
        for (int i = 0; i < 2; ++i) {
            if (polled[i].fd < 0 || polled[i].revents == 0)
                continue;
            if (!readers[i]->read_some()) {
                // A negative descriptor is left out of the next poll.
                polled[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

run_result run_capturing_output(std::vector<std::string> arguments, const desktop_file_chooser::end_check& end_asked)
{
    run_result result;
    int output_ends[2] = {-1, -1};
    int error_ends[2] = {-1, -1};
    if (::pipe2(output_ends, O_CLOEXEC) != 0 || ::pipe2(error_ends, O_CLOEXEC) != 0) {
        result.spawn_error = errno;
        for (const int fd : {output_ends[0], output_ends[1]})
            if (fd >= 0)
                ::close(fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output_ends[1], STDOUT_FILENO);
    // Its complaints are its own: they reach the log quoted, never the
    // program's standard error as they came.
    posix_spawn_file_actions_adddup2(&actions, error_ends[1], STDERR_FILENO);

    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const kelo::platform::child_spawn_attributes attributes;
    result.spawn_error = ::posix_spawnp(&pid, argv[0], &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output_ends[1]);
    ::close(error_ends[1]);
    if (result.spawn_error != 0) {
        ::close(output_ends[0]);
        ::close(error_ends[0]);
        return result;
    }

    stream_reader output{output_ends[0], result.output, output_limit};
    stream_reader errors{error_ends[0], result.errors, error_limit};
    const bool closed = read_until_closed(output, errors, end_asked);
    // The program ends: the chooser goes with it, and is reaped below.
    if (!closed) {
        ::kill(pid, SIGKILL);
        result.ended = true;
    }
    result.output_cut = output.cut;
    ::close(output_ends[0]);
    ::close(error_ends[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}

std::vector<desktop_file_chooser::program> desktop_programs()
{
    return {{"zenity", desktop_file_chooser::program_kind::zenity},
            {"kdialog", desktop_file_chooser::program_kind::kdialog}};
}

}  // namespace

desktop_file_chooser::desktop_file_chooser() : desktop_file_chooser(desktop_programs()) {}

desktop_file_chooser::desktop_file_chooser(std::vector<program> programs, end_check end_asked)
    : programs_(std::move(programs)), end_asked_(std::move(end_asked))
{
}

file_chooser_answer desktop_file_chooser::choose_file(const file_chooser_request& request)
{
    file_chooser_answer answer;
    std::string tried;
    for (const auto& program : programs_) {
        std::vector<std::string> arguments =
            program.kind == program_kind::zenity ? zenity_arguments(request) : kdialog_arguments(request);
        arguments[0] = program.name;
        const run_result run = run_capturing_output(arguments, end_asked_);
        if (run.spawn_error != 0) {
            // The detail is outside text as a whole: it is quoted where it is shown or logged.
            tried += (tried.empty() ? "" : ", ") + program.name + ": " +
                     kelo::platform::error_string(run.spawn_error).raw();
            continue;
        }
        if (run.ended) {
            // Nothing was chosen; the program's loop takes the end asked for.
            answer.result = choice_outcome::cancelled;
        } else if (run.exit_status == 0) {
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
            answer.failure_words = run.errors;
        }
        return answer;
    }
    answer.result = choice_outcome::unavailable;
    answer.detail = tried;
    return answer;
}

std::unique_ptr<file_chooser> make_desktop_file_chooser()
{
    return std::make_unique<desktop_file_chooser>(desktop_programs(), platform::end_asked);
}

}  // namespace kelo::gl
