#pragma once

// The one way the rendering layer reaches OpenGL: GLEW's declarations first,
// so entry points beyond OpenGL 1.1 are its checked function pointers.
#include <GL/glew.h>
