#pragma once
// OpenGL helpers shared by the scene renderer and the UI renderer: building a shader program and
// filling textures. They need a current OpenGL 3.3 core context. Main thread only.

#include <cstdint>
#include <string>

namespace vx {

/// Compiles and links a vertex and a fragment shader into a program; 0 on failure, with the
/// reason and the driver's log in `error`.
unsigned GlLinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

/// Programs GlLinkProgram has linked in this run (successfully or not).
long long GlProgramsLinked();

/// A 1x1 opaque white texture with nearest filtering: what a textured shader samples for
/// things drawn without a texture.
unsigned GlCreateWhiteTexture();

/// Fills the bound 2D texture with `width` x `height` RGBA8 pixels in tightly packed rows
/// (null `pixels`: storage only, contents undefined).
void GlUploadRgba(int width, int height, const uint8_t* pixels);

/// Filters (GL_LINEAR, GL_NEAREST, ...) and the wrap mode of both axes of the bound 2D texture.
void GlSetSampling(int minFilter, int magFilter, int wrap);

}  // namespace vx
