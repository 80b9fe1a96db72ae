/*
 * Turns GLSL source into linked programs, and fills and configures 2D textures. Linking compiles
 * the vertex stage, then the fragment stage, and returns 0 at the first step that fails, after
 * deleting the GL objects made so far. The upload and sampling helpers act on whatever texture is
 * bound to GL_TEXTURE_2D, so a caller binds first.
 */
#include "engine/render/GlUtil.h"

#include "engine/render/GlApi.h"

namespace vx {

namespace {

// GLSL ES 3.00 reads GLSL 330 core as our shaders use it once the version line is swapped and
// the fragment stage is given a default precision.
std::string ForThisGl(const char* source) {
    std::string text = source;
#if VX_GL_ES
    const std::string desktop = "#version 330 core\n";
    // The match is exact and only at the very start, so a source with anything before its version
    // line passes through unchanged.
    if (text.compare(0, desktop.size(), desktop) == 0)
        text.replace(0, desktop.size(), "#version 300 es\nprecision highp float;\nprecision highp int;\n");
#endif
    return text;
}

GLuint Compile(GLenum kind, const char* source, std::string* error) {
    GLuint shader = glCreateShader(kind);
    const std::string text = ForThisGl(source);
    const char* sources[] = {text.c_str()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

long long s_programsLinked = 0;

}  // namespace

long long GlProgramsLinked() {
    return s_programsLinked;
}

unsigned GlLinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error) {
    ++s_programsLinked;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes away with the program, so no
    // handles need to be kept.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

unsigned GlCreateWhiteTexture() {
    const uint8_t white[4] = {255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GlUploadRgba(1, 1, white);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and would not sample as white.
    GlSetSampling(GL_NEAREST, GL_NEAREST, GL_REPEAT);
    return texture;
}

void GlUploadRgba(int width, int height, const uint8_t* pixels) {
    // Rows are read without padding: at an alignment of 8, a row of 3 pixels (12 bytes) would be
    // taken as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GlSetSampling(int minFilter, int magFilter, int wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace vx
