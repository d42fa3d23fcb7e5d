/*
 * Saves pieces of GL state when a keeper takes them and puts them back when it ends. On/off
 * capabilities are compared through glIsEnabled, while values go through a shape lookup that picks
 * the glGet call, a buffer that holds the result, and a switch that writes it back.
 * graphic_state_keeper sits on top and chooses between the two from a state number. Saving and
 * restoring both act on the current context, so the same one must be current at both ends, and
 * nested keepers of one state must end in reverse order.
 */
#include "kelo/gl/state_keeper.h"

#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_features.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

namespace kelo::gl {

namespace {

GLint get_integer(GLenum parameter)
{
    GLint value = 0;
    glGetIntegerv(parameter, &value);
    return value;
}

}  // namespace

// The kind decides which glGet call keep makes, and count is how many numbers GL writes for it: at
// most 16 floats, 4 integers or 4 booleans, which the buffers in values must hold. A parameter
// added here also needs a case in restore.
kept_value_shape get_kept_value_shape(std::uint32_t parameter)
{
    switch (parameter) {
    case GL_POINT_SIZE:
    case GL_LINE_WIDTH:
        return {kept_value_kind::floats, 1};
    case GL_CURRENT_COLOR:
    case GL_COLOR_CLEAR_VALUE:
        return {kept_value_kind::floats, 4};
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
        return {kept_value_kind::floats, 16};
    case GL_VIEWPORT:
        return {kept_value_kind::integers, 4};
    case GL_POLYGON_MODE:
        return {kept_value_kind::integers, 2};
    case GL_TEXTURE_MIN_FILTER:
    case GL_TEXTURE_MAG_FILTER:
        return {kept_value_kind::tex_integer, 1};
    case GL_DEPTH_WRITEMASK:
        return {kept_value_kind::booleans, 1};
    case GL_BLEND_SRC:
    case GL_BLEND_DST:
    case GL_BLEND_EQUATION_RGB:
    case GL_BLEND_EQUATION_ALPHA:
    case GL_DEPTH_FUNC:
        return {kept_value_kind::integers, 1};
    case GL_COLOR_WRITEMASK:
        return {kept_value_kind::booleans, 4};
    default:
        return {};
    }
}

state_keeper::state_keeper(std::uint32_t capability)
    : capability_(capability), enabled_(glIsEnabled(capability) == GL_TRUE)
{
}

state_keeper::~state_keeper()
{
    // Asks GL again, since code in between may have switched the capability either way.
    const bool enabled = glIsEnabled(capability_) == GL_TRUE;
    if (enabled == enabled_)
        return;
    if (enabled_)
        glEnable(capability_);
    else
        glDisable(capability_);
}

void value_keeper::keep(std::uint32_t parameter)
{
    // The old values must go back before parameter_ changes, because restore picks its GL call by
    // parameter_.
    if (parameter != 0 && parameter_ != 0)
        release();
    parameter_ = parameter;
    if (parameter == 0)
        return;

    const kept_value_shape shape = get_kept_value_shape(parameter);
    if (shape.kind == kept_value_kind::none) {
        ERROR.module("gl.value_keeper") << "value_keeper : could not fetch values : parameter not implemented";
        return;
    }
    auto saved = std::make_unique<values>();
    switch (shape.kind) {
    case kept_value_kind::floats:
        glGetFloatv(parameter, saved->floats);
        break;
    case kept_value_kind::integers:
        glGetIntegerv(parameter, saved->integers);
        break;
    case kept_value_kind::booleans: {
        // A single-valued mask fills just flags[0]; the zeroes behind it are copied along without
        // effect.
        GLboolean flags[4] = {};
        glGetBooleanv(parameter, flags);
        for (int i = 0; i < 4; ++i)
            saved->booleans[i] = flags[i];
        break;
    }
    case kept_value_kind::tex_integer:
        // Reads from the texture bound at this moment, so the same texture must be bound when
        // release writes the filter back.
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, saved->integers);
        break;
    case kept_value_kind::none:
        break;
    }
    parameter_values_ = std::move(saved);
}

void value_keeper::release()
{
    if (parameter_ == 0)
        return;
    if (KELO_ASSERT(parameter_values_ != 0))
        restore(*parameter_values_);
    parameter_values_.reset();
    parameter_ = 0;
}

void value_keeper::restore(const values& saved) const
{
    switch (parameter_) {
    case GL_POINT_SIZE:
        glPointSize(saved.floats[0]);
        break;
    case GL_LINE_WIDTH:
        glLineWidth(saved.floats[0]);
        break;
    case GL_CURRENT_COLOR:
        glColor4f(saved.floats[0], saved.floats[1], saved.floats[2], saved.floats[3]);
        break;
    case GL_COLOR_CLEAR_VALUE:
        glClearColor(saved.floats[0], saved.floats[1], saved.floats[2], saved.floats[3]);
        break;
    case GL_MODELVIEW_MATRIX:
        // glLoadMatrixf writes to the stack that the matrix mode selects, so the mode is set
        // first, and it stays on that stack.
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(saved.floats);
        break;
    case GL_PROJECTION_MATRIX:
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(saved.floats);
        break;
    case GL_TEXTURE_MATRIX:
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(saved.floats);
        break;
    case GL_VIEWPORT:
        glViewport(saved.integers[0], saved.integers[1], saved.integers[2], saved.integers[3]);
        break;
    case GL_TEXTURE_MIN_FILTER:
    case GL_TEXTURE_MAG_FILTER:
        glTexParameteriv(GL_TEXTURE_2D, parameter_, saved.integers);
        break;
    case GL_POLYGON_MODE:
        // Front and back faces can differ: saved {GL_LINE, GL_FILL} takes two calls, {GL_FILL,
        // GL_FILL} one.
        if (saved.integers[0] != saved.integers[1]) {
            glPolygonMode(GL_FRONT, static_cast<GLenum>(saved.integers[0]));
            glPolygonMode(GL_BACK, static_cast<GLenum>(saved.integers[1]));
        } else {
            glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(saved.integers[0]));
        }
        break;
    case GL_DEPTH_WRITEMASK:
        glDepthMask(saved.booleans[0]);
        break;
    case GL_BLEND_SRC:
        // glBlendFunc sets both factors at once, so the one not saved here is read back and passed
        // unchanged.
        glBlendFunc(static_cast<GLenum>(saved.integers[0]), static_cast<GLenum>(get_integer(GL_BLEND_DST)));
        break;
    case GL_BLEND_DST:
        glBlendFunc(static_cast<GLenum>(get_integer(GL_BLEND_SRC)), static_cast<GLenum>(saved.integers[0]));
        break;
    case GL_BLEND_EQUATION_RGB:
        // The call takes both equations, so the current alpha one is passed along; without the
        // feature nothing is written.
        if (require_feature(gl_feature::blend_equation_separate, "value_keeper"))
            glBlendEquationSeparate(static_cast<GLenum>(saved.integers[0]),
                                    static_cast<GLenum>(get_integer(GL_BLEND_EQUATION_ALPHA)));
        break;
    case GL_BLEND_EQUATION_ALPHA:
        if (require_feature(gl_feature::blend_equation_separate, "value_keeper"))
            glBlendEquationSeparate(static_cast<GLenum>(get_integer(GL_BLEND_EQUATION_RGB)),
                                    static_cast<GLenum>(saved.integers[0]));
        break;
    case GL_DEPTH_FUNC:
        glDepthFunc(static_cast<GLenum>(saved.integers[0]));
        break;
    case GL_COLOR_WRITEMASK:
        glColorMask(saved.booleans[0], saved.booleans[1], saved.booleans[2], saved.booleans[3]);
        break;
    default:
        ERROR.module("gl.value_keeper") << "value_keeper : could not reset values : parameter not implemented";
        break;
    }
}

graphic_state_keeper::graphic_state_keeper(int state)
{
    const std::uint32_t gl_enum = engine::translate_graphic_state_to_gl(state);
    // State 3 gives GL_DEPTH_TEST and a state_keeper; state 24 gives GL_VIEWPORT and a
    // value_keeper.
    if (state >= engine::first_capability_state && state <= engine::last_capability_state)
        capability_ = std::make_unique<state_keeper>(gl_enum);
    else
        value_ = std::make_unique<value_keeper>(gl_enum);
}

// Just one of the two pointers is set, and destroying its keeper does the restoring.
graphic_state_keeper::~graphic_state_keeper() = default;

}  // namespace kelo::gl
