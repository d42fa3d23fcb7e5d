/*
 * Builds a fragment program from GLSL text and keeps a numbered table of its uniforms.
 * load_program compiles through build, retries with unpacked text if there is no earlier program,
 * swaps the new program in and has collect_parameters read the uniforms from the source it was
 * built from. The setters check id and type against that table before with_program reaches the GL.
 * The program object is tied to the context recorded at load, and release_program sends its
 * deletion there.
 */
#include "kelo/gl/cg/fragment_program.h"

#include "kelo/gl/cg/uniform_declarations.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/gl_platform.h"
#include "kelo/gl/gl_startup.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/shader_text.h"

#include <cctype>
#include <iostream>

namespace kelo::gl::cg {

namespace {

// The GLSL spelling of a type with its GL enum. A type with accepted false is still listed so that
// the message about it can give its enum.
struct type_entry {
    const char* name;
    GLenum type;
    bool accepted;
};

// The uniform types a program may declare: those the toolkit's programs set
// or sample are accepted, the others are known only to be reported.
const type_entry uniform_types[] = {
    {"float", GL_FLOAT, true},
    {"vec2", GL_FLOAT_VEC2, true},
    {"vec3", GL_FLOAT_VEC3, true},
    {"vec4", GL_FLOAT_VEC4, true},
    {"mat3", GL_FLOAT_MAT3, true},
    {"mat4", GL_FLOAT_MAT4, true},
    {"sampler2D", GL_SAMPLER_2D, true},
    {"sampler3D", GL_SAMPLER_3D, true},
    {"sampler2DRect", GL_SAMPLER_2D_RECT, true},
    {"int", GL_INT, false},
    {"ivec2", GL_INT_VEC2, false},
    {"ivec3", GL_INT_VEC3, false},
    {"ivec4", GL_INT_VEC4, false},
    {"uint", GL_UNSIGNED_INT, false},
    {"bool", GL_BOOL, false},
    {"bvec2", GL_BOOL_VEC2, false},
    {"bvec3", GL_BOOL_VEC3, false},
    {"bvec4", GL_BOOL_VEC4, false},
    {"mat2", GL_FLOAT_MAT2, false},
    {"double", GL_DOUBLE, false},
    {"sampler1D", GL_SAMPLER_1D, false},
    {"samplerCube", GL_SAMPLER_CUBE, false},
};

// Returns null for a type missing from the table, such as a misspelt one; the caller then reports
// type 0.
const type_entry* find_type(const std::string& name)
{
    for (const auto& entry : uniform_types)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Accepts ASCII-style names such as wixel_fp and refuses an empty text or one starting with a
// digit. The casts matter because the cctype functions are undefined for negative char values.
bool is_identifier(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// The info log of a shader or a program, through their pair of getters.
template <class GetInteger, class GetLog>
std::string info_log(GLuint object, GetInteger get_integer, GetLog get_log)
{
    GLint length = 0;
    get_integer(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return "";
    std::string log(static_cast<std::size_t>(length), '\0');
    get_log(object, length, nullptr, log.data());
    // The length reported by the GL includes the terminating zero; going through c_str() drops it,
    // so logs can be joined without a zero in between.
    return std::string(log.c_str());
}

bool context_current()
{
    return platform::get_current_render_context() != nullptr;
}

}  // namespace

fragment_program::~fragment_program()
{
    destroy();
}

bool fragment_program::init()
{
    const bool supported = context_current() && is_glew_started() && GLEW_VERSION_2_0;
    if (!KELO_ASSERT(supported, "fragment_program::init : no GL context with GLSL programs is current"))
        return false;
    // Either one provides glProgramUniform*, which with_program uses to set values without binding
    // the program.
    direct_uniforms_ = GLEW_VERSION_4_1 || GLEW_ARB_separate_shader_objects;
    initialised_ = true;
    return true;
}

// Returns program 0 on failure, with the reason in the listing. It touches no member, so a failed
// attempt cannot disturb the program in use.
fragment_program::build_result fragment_program::build(const std::string& source,
                                                        const std::string& entry_point) const
{
    build_result result;
    // The entry name is pasted into the program text, so only a plain
    // identifier may pass.
    if (!is_identifier(entry_point)) {
        result.listing = outside_long_text("invalid entry point name: " + entry_point);
        return result;
    }
    // The line break before main() matters: without it, a source ending in a // comment would
    // swallow the start of main().
    const std::string text = std::string(version_header) + "#line 1\n" + source + "\nvoid main()\n{\n    gl_FragColor = " +
                             entry_point + "();\n}\n";
    const char* pieces[] = {text.c_str()};

    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, pieces, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    result.listing = outside_long_text(info_log(shader, glGetShaderiv, glGetShaderInfoLog));
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return result;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The linked program no longer needs the shader. A shader still attached would merely be
    // marked for deletion and would live as long as the program.
    glDetachShader(program, shader);
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // The link log is added to the compile log, so a link failure also shows earlier compiler
    // warnings.
    result.listing = outside_long_text(result.listing.raw() + info_log(program, glGetProgramiv, glGetProgramInfoLog));
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return result;
    }
    result.program = program;
    return result;
}

bool fragment_program::load_program(const std::string& source, const std::string& entry_point)
{
    // Makes an explicit init() optional and lets a destroyed program load again.
    if (!initialised_)
        init();
    if (!KELO_ASSERT(initialised_))
        return false;

    // Emptied up front because collect_parameters appends. If the first load fails for good, the
    // table stays empty, matching program_ == 0.
    parameters_.clear();
    parameters_by_name_.clear();

    build_result built = build(source, entry_point);
    std::string used_source = source;
    if (built.program == 0) {
        ERROR << "Fragment shader compilation error:";
        if (built.listing.empty())
            ERROR << "<empty>";
        else
            ERROR << built.listing;
        // With an earlier program in place there is no second attempt: control falls through and
        // the old program's table is rebuilt below.
        if (program_ == 0) {
            used_source = decode_shader_text(source);
            built = build(used_source, entry_point);
            if (built.program == 0) {
                GLenum error = glGetError();
                const outside_text error_text =
                    error != GL_NO_ERROR ? gl_error_text(error) : outside_text("The compile returned an error.");
                if (error == GL_NO_ERROR)
                    error = 1;  // a compile error, as the GL itself reports none
                ERROR << "unable to create fragment program:\n"
                      << entry_point << "\n"
                      << "Cg Error # :" << error << " : " << error_text << "\n"
                      << "Compiler Error:" << built.listing << "\n";
                return false;
            }
        }
    }

    const bool loaded = built.program != 0;
    if (loaded) {
        // The old program goes once its replacement has linked, and before program_context_ is
        // overwritten, since its deletion needs the context it was made in.
        release_program();
        program_ = built.program;
        program_context_ = gl_context::get_current_context_id();
        program_source_ = used_source;
        entry_point_ = entry_point;
    }
    // A failed reload leaves the last good program with its parameters.
    name_ = inline_name;
    // Reads program_source_ rather than the argument, so after a failed reload the ids and
    // locations come out as they were before.
    collect_parameters();
    return loaded;
}

// Numbers the uniforms by their order in the source text, so one that the compiler optimises away
// keeps its id and gets location -1. Structs and unaccepted types take no id: for int count, float
// gain[2], float level, gain is 0 and level is 1. The table must be empty on entry.
void fragment_program::collect_parameters()
{
    for (const uniform_declaration& declaration : find_uniform_declarations(program_source_)) {
        if (declaration.is_struct)
            continue;
        const type_entry* type = find_type(declaration.type);
        if (!declaration.is_array && (type == nullptr || !type->accepted)) {
            std::cout << "using unsupported parameter type: " << declaration.name
                      << " (type=" << (type != nullptr ? type->type : 0) << ")\n";
            continue;
        }
        parameter p;
        p.name = declaration.name;
        p.type = type != nullptr ? type->type : 0;
        if (declaration.is_array)
            p.type = 0;  // arrays are listed but take no single value
        p.location = glGetUniformLocation(program_, declaration.name.c_str());
        parameters_by_name_[p.name] = static_cast<int>(parameters_.size());
        parameters_.push_back(p);
    }
}

void fragment_program::enable()
{
    if (is_valid())
        glUseProgram(program_);
}

// Unbinds whatever program is current, not just this one. The check keeps the GL call from being
// made before init() has found a context.
void fragment_program::disable()
{
    if (initialised_)
        glUseProgram(0);
}

bool fragment_program::is_valid_parameter(int parameter_id) const
{
    return parameter_id >= 0 && parameter_id < static_cast<int>(parameters_.size());
}

int fragment_program::get_parameter_id(const std::string& name) const
{
    const auto found = parameters_by_name_.find(name);
    return found == parameters_by_name_.end() ? -1 : found->second;
}

const std::string& fragment_program::get_parameter_name(int parameter_id) const
{
    // Static, so that the reference returned for an invalid id stays valid after the call.
    static const std::string none;
    return is_valid_parameter(parameter_id) ? parameters_[static_cast<std::size_t>(parameter_id)].name : none;
}

// The two refusals differ: an id outside the table is a failed assertion, a type mismatch is a
// logged error. The id is tested first because it indexes the table.
bool fragment_program::check_parameter(int parameter_id, std::uint32_t type) const
{
    if (!KELO_ASSERT(is_valid_parameter(parameter_id)))
        return false;
    if (parameters_[static_cast<std::size_t>(parameter_id)].type != type) {
        ERROR << "unable to set fragment_program parameter in : " << entry_point_ << "\n";
        return false;
    }
    return true;
}

// Hands the setter the program's name where it can be addressed directly, or 0 when the program
// has been bound and the plain glUniform* calls apply. Zero is unambiguous here, because the table
// holds parameters only while program_ is set.
template <class Setter>
void fragment_program::with_program(Setter&& set)
{
    if (direct_uniforms_) {
        set(program_);
        return;
    }
    // Remembered and bound again afterwards, so setting a parameter in the middle of drawing does
    // not change the current program.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program_);
    set(0u);
    glUseProgram(static_cast<GLuint>(previous));
}

void fragment_program::set_parameter(int parameter_id, float value)
{
    if (!check_parameter(parameter_id, type_float))
        return;
    // For an unused uniform this is -1, which the glUniform calls ignore without an error.
    const int location = parameters_[static_cast<std::size_t>(parameter_id)].location;
    with_program([&](GLuint program) {
        if (program != 0)
            glProgramUniform1f(program, location, value);
        else
            glUniform1f(location, value);
    });
}

void fragment_program::set_parameter(int parameter_id, float x, float y, float z)
{
    if (!check_parameter(parameter_id, type_float3))
        return;
    const int location = parameters_[static_cast<std::size_t>(parameter_id)].location;
    with_program([&](GLuint program) {
        if (program != 0)
            glProgramUniform3f(program, location, x, y, z);
        else
            glUniform3f(location, x, y, z);
    });
}

void fragment_program::release_program()
{
    // Copied to a local because the deletion may run later, when this object has been reset or is
    // gone.
    const GLuint program = program_;
    if (program != 0) {
        if (program_context_ != 0)
            gl_context::run_in_context(program_context_, [program] { glDeleteProgram(program); });
        else if (context_current())
            glDeleteProgram(program);  // made where no context of ours was recorded current
    }
    program_ = 0;
    program_context_ = 0;
}

// Safe to repeat: the first call clears initialised_, and no program can exist without it. The
// name and entry point keep their last values.
void fragment_program::destroy()
{
    if (!initialised_)
        return;
    parameters_.clear();
    parameters_by_name_.clear();
    release_program();
    program_source_.clear();
    initialised_ = false;
}

}  // namespace kelo::gl::cg
