/*
 * Keeps folder paths in a map by key; a reference returned for a stored key sees later changes to
 * it.
 */
#include "kelo/directory_registry.h"

namespace kelo {

const std::string& directory_registry::get_directory(int key) const
{
    static const std::string empty;
    const auto found = directories_.find(key);
    return found == directories_.end() ? empty : found->second;
}

void directory_registry::set_directory(int key, const std::string& path)
{
    directories_[key] = path;
}

}  // namespace kelo
