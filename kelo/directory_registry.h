#pragma once

#include "kelo/singleton.h"

#include <map>
#include <string>

namespace kelo {

// Folders that start-up chose, by small integer key. Used from the main thread.
class directory_registry : public singleton<directory_registry> {
public:
    static constexpr int skin_key = 2;
    static constexpr int records_key = 17;

    // The folder stored under the key, or an empty path; never adds a key.
    const std::string& get_directory(int key) const;
    void set_directory(int key, const std::string& path);
    bool has_directory(int key) const { return directories_.count(key) != 0; }

private:
    friend class singleton<directory_registry>;
    directory_registry() = default;
    virtual ~directory_registry() = default;

    std::map<int, std::string> directories_;
};

}  // namespace kelo
