#pragma once

#include "kelo/kelo_assert.h"
#include "kelo/outside_text.h"

#include <cstdint>

namespace kelo::gl {

// Reads one GL error and reports it: at most one report per second over all
// call sites, since a broken state repeats the same error every frame.
// True when there was no error. Runs on the thread whose context is current.
bool gl_assert(const char* file, std::uint32_t line);
// The same at a given time of the system clock.
bool gl_assert(const char* file, std::uint32_t line, std::int64_t now_ms);

// GLU's text of a GL error code, or "Invalid GL/GLU error number: " and the
// code. The library chooses the text: it is outside text.
outside_text gl_error_text(std::uint32_t code);

}  // namespace kelo::gl

// KELO_GL_ASSERT(): an expression of type bool, false when GL reported an error.
#define KELO_GL_ASSERT() ::kelo::gl::gl_assert(KELO_DETAIL_STR(__FILE__), __LINE__)
