#pragma once

#include "kelo/outside_text.h"

#include <string>

namespace kelo::platform {

// The lock file of a single-instance name: in the user's runtime folder when
// the session has one (that folder is the user's alone), else in /tmp with
// the user id in its name, so that one user's lock never refuses another.
// "/" in the name becomes "_". The path is outside text as the folder is.
outside_text single_instance_lock_path(const std::string& name, const outside_text& runtime_folder,
                                       unsigned user_id);

}  // namespace kelo::platform
