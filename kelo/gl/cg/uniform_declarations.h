#pragma once

#include <string>
#include <vector>

namespace kelo::gl::cg {

// One `uniform` declaration of a GLSL source, as written.
struct uniform_declaration {
    std::string type;  // after object-like #define substitution
    std::string name;
    bool is_array = false;
    bool is_struct = false;  // the type is a struct the source declares
};

// The uniforms of a source in declaration order, which is the order the
// program's parameter ids follow: the driver's own enumeration order is its
// choice and drops the uniforms the compiler found unused. Comments are
// skipped and single-token #defines replaced (the preludes name the sampler
// type through one); conditional blocks are not evaluated.
std::vector<uniform_declaration> find_uniform_declarations(const std::string& source);

}  // namespace kelo::gl::cg
