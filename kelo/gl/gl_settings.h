#pragma once

#include "kelo/config_singleton.h"

namespace kelo::gl {

// The GL settings block as it is now; the built-in values once the settings
// singleton is gone.
inline gl_settings_block current_gl_settings()
{
    config_singleton* config = config_singleton::instance();
    return config != nullptr ? config->gl_settings() : gl_settings_block{};
}

}  // namespace kelo::gl
