#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace kelo::test {

// A fresh folder under the system's temporary folder, removed with its content.
class temp_folder {
public:
    temp_folder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        // A name nobody holds: create_directory refuses one that exists.
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = base / ("kelo_test_" + std::to_string(random()) + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                path_ = candidate.string();
        }
    }
    ~temp_folder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs the test's steps in another folder and comes back.
class working_folder {
public:
    explicit working_folder(const std::string& path) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~working_folder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    // The folder the steps came from: where a test leaves what it shows.
    const std::filesystem::path& previous() const { return previous_; }

private:
    std::filesystem::path previous_;
};

}  // namespace kelo::test
