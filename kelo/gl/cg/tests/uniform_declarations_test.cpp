/*
 * Checks find_uniform_declarations() by feeding it small GLSL sources and comparing a one-line
 * text of what it found. describe_uniforms() joins the results in the order returned, so a wrong
 * order fails just as a wrong type or name does.
 */
#include "kelo/gl/cg/uniform_declarations.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::cg::find_uniform_declarations;

std::string describe_uniforms(const std::string& source)
{
    std::string text;
    for (const auto& u : find_uniform_declarations(source)) {
        text += u.type + " " + u.name;
        if (u.is_array)
            text += "[]";
        if (u.is_struct)
            text += " struct";
        text += ";";
    }
    return text;
}

TEST(uniform_declarations, declarations_come_in_source_order_with_macro_types_resolved)
{
    struct case_ {
        const char* source;
        const char* found;
    };
    // The A and B macros name each other: expansion stops after 16 replacements, an even number,
    // so A ends as A again. The sources cut off after uniform or its type must give nothing.
    const case_ cases[] = {
        {"uniform float a;\nuniform vec3 b;", "float a;vec3 b;"},
        {"#define samplerQOR  sampler2DRect\nuniform samplerQOR texture;", "sampler2DRect texture;"},
        {"uniform float a, b[4], c = 1.0;", "float a;float b[];float c;"},
        {"uniform highp float a;", "float a;"},
        {"// uniform float hidden;\n/* uniform float gone; */ uniform float kept;", "float kept;"},
        {"struct light { vec3 p; };\nuniform light sun;", "light sun struct;"},
        {"uniform block { float inside; } blocks;\nuniform float after;", "float after;"},
        {"float f() { return 1.0; }\n", ""},
        {"#define A B\n#define B A\nuniform A x;", "A x;"},
        {"uniform", ""},
        {"uniform float", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe_uniforms(c.source), c.found) << c.source;
}

}  // namespace
