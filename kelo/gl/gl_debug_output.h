#pragma once

#include "kelo/config_singleton.h"
#include "kelo/gl/gl.h"
#include "kelo/outside_text.h"

#include <string>

namespace kelo::gl {

// Sets which driver debug messages reach the callback, from the GL settings:
// nothing when debug output is off or the driver lacks the entry point;
// everything off unless verbose; else the source, type and severity masks.
void apply_debug_message_filter(const gl_settings_block& settings);

// The driver's text of a debug message: `length` bytes, or up to its end
// when negative.
outside_text debug_message_text(GLsizei length, const GLchar* message);

// The driver's debug callback: "GL> " and the message, quoted; errors of the
// driver are logged as ERROR, performance notes and low or notification
// severities as VERBOSE.
void GLAPIENTRY debug_message_callback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                       const GLchar* message, const void* user);

}  // namespace kelo::gl
