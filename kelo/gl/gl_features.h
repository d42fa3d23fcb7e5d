#pragma once

namespace kelo::gl {

// Groups of entry points beyond OpenGL 1.1 that the rendering layer uses.
// GLEW leaves them null until it starts, and a driver may lack any of them.
enum class gl_feature {
    buffer_objects,           // glGenBuffers, glBufferData, glMapBuffer, ...
    framebuffers,             // framebuffer and renderbuffer objects, multisampled storage
    timer_queries,            // query objects with glQueryCounter and 64-bit results
    mipmap_generation,        // glGenerateTextureMipmap or glGenerateMipmap
    blend_equation_separate,  // glBlendEquationSeparate
};

// True when every entry point of the group can be called.
bool has_feature(gl_feature feature);

// has_feature(), and when it is false an ERROR naming the group and the
// caller that skips its work, at most once per second for each group.
bool require_feature(gl_feature feature, const char* caller);

// The group's name in reports.
const char* get_feature_name(gl_feature feature);

}  // namespace kelo::gl
