#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelo::test {

// The environment of this process with some variables replaced or added.
inline std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0)
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        result.push_back(name + "=" + value);
    return result;
}

// A program started without a shell, its output in a file; it is ended and
// reaped when the object goes, if it still runs.
class child_process {
public:
    child_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::string& output_file, int keep_fd = -1)
    {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const auto& e : environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        (void)keep_fd;  // inherited as it is: opened without close-on-exec
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~child_process()
    {
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reaps the process when it has ended.
    bool running()
    {
        if (pid_ <= 0 || status_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            end_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return !status_;
    }

    // The signal that ended it; 0 while it runs or when it exited.
    int end_signal() const { return end_signal_; }

    // The exit code once it ended by itself within the limit; -1 when a
    // signal ended it; nothing while it still runs.
    std::optional<int> wait_exit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            ::poll(nullptr, 0, 20);
        }
        return status_;
    }

    void signal(int number)
    {
        if (running())
            ::kill(pid_, number);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    int end_signal_ = 0;
};

// Runs a program to its end and gives its output (standard output and
// error together); the exit code in code, -2 when it hung. The limit only
// catches a hang: on a machine loaded to 100 on 8 cores a screenshot of the
// whole screen takes up to 10 s.
inline std::string run_for_output(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                  const std::string& scratch_file, int* code = nullptr)
{
    child_process child(argv, environment, scratch_file);
    const auto status = child.wait_exit(std::chrono::seconds(120));
    if (code != nullptr)
        *code = status.value_or(-2);
    std::string text;
    if (std::FILE* file = std::fopen(scratch_file.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// Checks the condition again after a short pause until it holds or the
// limit passes: for states another process makes and signals to no one.
inline bool poll_until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        ::poll(nullptr, 0, 50);
    }
    return true;
}

// The first line a file descriptor gives within the limit.
inline std::string read_line(int fd, std::chrono::milliseconds limit)
{
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return line;
}

}  // namespace kelo::test
