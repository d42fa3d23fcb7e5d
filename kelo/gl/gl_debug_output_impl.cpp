/*
 * Narrows what the GL driver reports according to the settings, then turns each message that still
 * arrives into a log entry. The filter is a series of glDebugMessageControl calls and keeps no
 * state here: the current GL context holds the result, so changed settings count only once the
 * filter is applied again. The callback takes its text from debug_message_text and picks the log
 * level from type and severity alone.
 */
#include "kelo/gl/gl_debug_output.h"

#include "kelo/log_stream.h"

#include <cstdint>

namespace kelo::gl {

namespace {

// An entry's position is its bit number in debug_source_mask: mask 5 (bits 0 and 2) keeps the API
// and shader compiler sources. Reordering the entries changes what a given mask means; the two
// tables below work the same way.
constexpr GLenum sources[] = {
    GL_DEBUG_SOURCE_API,         GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_SOURCE_SHADER_COMPILER,
    GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_SOURCE_APPLICATION,   GL_DEBUG_SOURCE_OTHER,
};
constexpr GLenum types[] = {
    GL_DEBUG_TYPE_ERROR,       GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR,
    GL_DEBUG_TYPE_PORTABILITY, GL_DEBUG_TYPE_PERFORMANCE,         GL_DEBUG_TYPE_MARKER,
    GL_DEBUG_TYPE_PUSH_GROUP,  GL_DEBUG_TYPE_POP_GROUP,           GL_DEBUG_TYPE_OTHER,
};
constexpr GLenum severities[] = {
    GL_DEBUG_SEVERITY_HIGH,
    GL_DEBUG_SEVERITY_MEDIUM,
    GL_DEBUG_SEVERITY_LOW,
    GL_DEBUG_SEVERITY_NOTIFICATION,
};

bool bit_set(std::uint32_t mask, std::size_t bit)
{
    return (mask >> bit) & 1u;
}

}  // namespace

void apply_debug_message_filter(const gl_settings_block& settings)
{
    if (!settings.debug_output || glDebugMessageControl == nullptr)
        return;
    if (!settings.verbose) {
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
        return;
    }
    // Everything is turned on first because the loops only turn off, and GL starts with
    // low-severity messages disabled. A listed message therefore needs its source, type and
    // severity bits all set.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    for (std::size_t bit = 0; bit < std::size(sources); ++bit)
        if (!bit_set(settings.debug_source_mask, bit))
            glDebugMessageControl(sources[bit], GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    for (std::size_t bit = 0; bit < std::size(types); ++bit)
        if (!bit_set(settings.debug_type_mask, bit))
            glDebugMessageControl(GL_DONT_CARE, types[bit], GL_DONT_CARE, 0, nullptr, GL_FALSE);
    for (std::size_t bit = 0; bit < std::size(severities); ++bit)
        if (!bit_set(settings.debug_severity_mask, bit))
            glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, severities[bit], 0, nullptr, GL_FALSE);
}

outside_text debug_message_text(GLsizei length, const GLchar* message)
{
    if (message == nullptr)
        return outside_text();
    return outside_long_text(length >= 0 ? std::string(message, static_cast<std::size_t>(length))
                                         : std::string(message));
}

void GLAPIENTRY debug_message_callback(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length,
                                       const GLchar* message, const void*)
{
    const outside_text text = debug_message_text(length, message);
    // Type and severity can each demote a message: a high-severity performance note goes to
    // VERBOSE, a medium deprecation to ERROR.
    if (type != GL_DEBUG_TYPE_PERFORMANCE && severity != GL_DEBUG_SEVERITY_LOW &&
        severity != GL_DEBUG_SEVERITY_NOTIFICATION)
        ERROR << "GL> " << text;
    else
        VERBOSE << "GL> " << text;
}

}  // namespace kelo::gl
