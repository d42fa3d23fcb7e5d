#pragma once

#include <signal.h>

#include <cstdlib>
#include <string>

namespace kelo::test {

// What a process's status (the text of /proc/<pid>/status) says of broken
// pipes: "yes" when it ignores them, "no", or "" when it cannot be read.
inline std::string ignores_broken_pipes(const std::string& status)
{
    const std::size_t at = status.find("SigIgn:\t");
    if (at == std::string::npos)
        return "";
    const unsigned long long ignored = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    return (ignored >> (SIGPIPE - 1)) & 1 ? "yes" : "no";
}

// This process ignores broken pipes while it lives, as the program does.
class broken_pipes_ignored {
public:
    broken_pipes_ignored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &before_);
    }
    ~broken_pipes_ignored() { ::sigaction(SIGPIPE, &before_, nullptr); }
    broken_pipes_ignored(const broken_pipes_ignored&) = delete;
    broken_pipes_ignored& operator=(const broken_pipes_ignored&) = delete;

private:
    struct sigaction before_ {};
};

}  // namespace kelo::test
