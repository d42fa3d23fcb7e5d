#pragma once

#include "kelo/outside_text.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelo::gl::cg {

// One fragment program compiled from GLSL source, run over the fixed-function
// vertex stage. The source holds an entry function `vec4 <entry>()` that
// returns the fragment's colour; the loader supplies the version line and
// main(). Parameters are the source's uniforms, and a parameter id is the
// uniform's index in declaration order. GL thread only, with a context
// current.
class fragment_program {
public:
    // The name a loaded program carries: its source is text, not a file.
    static constexpr const char* inline_name = "[inlined program code]";
    // Prepended to every source; it must come first in GLSL.
    static constexpr const char* version_header = "#version 150 compatibility\n";

    // Parameter type codes: the GL type enums of the uniforms.
    static constexpr std::uint32_t type_float = 0x1406;
    static constexpr std::uint32_t type_float3 = 0x8B51;

    fragment_program() = default;
    ~fragment_program();
    fragment_program(const fragment_program&) = delete;
    fragment_program& operator=(const fragment_program&) = delete;

    // Checks that the current context runs GLSL programs. True when ready.
    bool init();
    // Compiles and links source with its entry function. When that fails on a
    // program that never compiled, the source is taken for packed text and
    // tried once more unpacked (decode_shader_text); when it fails on a
    // program that did, the last good program stays in use. True when this
    // source is now the program.
    bool load_program(const std::string& source, const std::string& entry_point);
    void enable();
    void disable();
    bool is_valid() const { return initialised_ && program_ != 0; }

    bool is_valid_parameter(int parameter_id) const;
    // The id of a parameter by name; -1 when the program has none by that name.
    int get_parameter_id(const std::string& name) const;
    // Sets a float parameter; a parameter of another type is left as it was
    // and an ERROR names the entry point.
    void set_parameter(int parameter_id, float value);
    // The same for a float3 parameter.
    void set_parameter(int parameter_id, float x, float y, float z);

    // Frees the program. Its GL object is deleted in the context that made
    // it: at once when that one is current, else at its next make_current
    // or swap; not at all when it is gone, since the object went with it.
    void destroy();

    const std::string& get_name() const { return name_; }
    const std::string& get_entry_point() const { return entry_point_; }
    std::size_t get_parameter_count() const { return parameters_.size(); }
    const std::string& get_parameter_name(int parameter_id) const;

private:
    struct parameter {
        std::string name;
        std::uint32_t type = 0;
        int location = -1;  // -1: unused by the program; setting it does nothing
    };
    struct build_result {
        std::uint32_t program = 0;
        // The driver's words on the compile and link.
        outside_text listing;
    };

    build_result build(const std::string& source, const std::string& entry_point) const;
    void collect_parameters();
    bool check_parameter(int parameter_id, std::uint32_t type) const;
    // Runs a uniform setter with this program's values addressable.
    template <class Setter>
    void with_program(Setter&& set);
    void release_program();

    std::uint32_t program_ = 0;
    std::uint64_t program_context_ = 0;  // the context that made program_; 0: unknown
    std::string program_source_;  // the text the program was built from
    std::map<std::string, int> parameters_by_name_;
    std::vector<parameter> parameters_;
    std::string name_;
    std::string entry_point_;
    bool initialised_ = false;
    bool direct_uniforms_ = false;  // glProgramUniform* is there
};

}  // namespace kelo::gl::cg
