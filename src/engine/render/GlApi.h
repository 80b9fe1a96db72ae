#pragma once
// The OpenGL the renderers talk to: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES
// 3.0 (WebGL 2) in the browser. The two share every call the renderers make; the shaders are
// written once in GLSL 330 core and GlLinkProgram turns their first line into GLSL ES 3.00's.
// This header is the only place that chooses.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define VX_GL_ES 1
#else
#include <epoxy/gl.h>
#define VX_GL_ES 0
#endif
