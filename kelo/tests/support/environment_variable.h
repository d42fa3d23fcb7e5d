#pragma once

#include <optional>
#include <string>

namespace kelo::test {

// An environment variable set for a test's steps and put back as it was
// (or removed again) when the test leaves the scope.
class scoped_environment_variable {
public:
    scoped_environment_variable(const std::string& name, const std::string& value);
    ~scoped_environment_variable();
    scoped_environment_variable(const scoped_environment_variable&) = delete;
    scoped_environment_variable& operator=(const scoped_environment_variable&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace kelo::test
