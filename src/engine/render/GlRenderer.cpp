/*
 * Draws a RenderFrame with OpenGL: Create links the shader programs, then Render runs the frame's
 * camera passes in order and lets the overlays paint over the screen. DrawPass sends each batch
 * through DrawInstances, which refills one shared instance buffer for it. Meshes, gradients,
 * textures and render targets are uploaded on first use and cached; ReleaseUnused drops textures
 * and targets whose owner is gone, and the destructor frees the rest. The GL context that Create
 * ran in must be current for drawing, reading back and destruction.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>

#include "engine/render/GlApi.h"

#include <cstddef>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/ThirdPartyWarnings.h"
#include "engine/render/GlUtil.h"
#include "engine/render/Texture.h"

// STB_IMAGE_WRITE_STATIC gives the library's functions internal linkage, so this copy cannot clash
// with another one linked into the program.
VX_THIRD_PARTY_BEGIN
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
VX_THIRD_PARTY_END

namespace vx {

namespace {

// The light and the fog as the mesh shader and the backdrop skies share them: the scene's
// uniforms, the fog's share at a distance from the eye and the ambient light of a surface by how
// much it faces up (-1 to 1).
const char* c_lighting = R"(uniform vec3 u_eye;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform int u_fog;
uniform float u_fogStart;
uniform float u_fogEnd;
uniform vec3 u_fogColor;
float FogFactor(float distance) {
    if (u_fog == 0) return 0.0;
    if (u_fogEnd <= u_fogStart) return distance >= u_fogEnd ? 1.0 : 0.0;
    return clamp((distance - u_fogStart) / (u_fogEnd - u_fogStart), 0.0, 1.0);
}
vec3 Ambient(float up) {
    return up >= 0.0 ? mix(u_ambientEquator, u_ambientSky, up) : mix(u_ambientEquator, u_ambientGround, -up);
}
)";

// The attribute locations are a contract with Mesh(): 0 to 2 advance per vertex, while the matrix
// takes locations 3 to 6 and the colour 7, all advancing per instance. Changing a number here
// means changing it there and in the glow shader.
const char* c_meshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_color;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // The model's columns are its rotated axes times their scales (no shear), so the inverse
    // transpose is the same matrix with each column divided by its squared length; the length of
    // the normal does not matter, as the pixel normalizes it.
    mat3 axes = mat3(i_model);
    vec3 squared = max(vec3(dot(axes[0], axes[0]), dot(axes[1], axes[1]), dot(axes[2], axes[2])), vec3(1e-20));
    v_normal = axes * (a_normal / squared);
    v_uv = a_uv;
    v_color = i_color;
    gl_Position = u_viewProjection * world;
}
)";

// Incomplete on its own: it has no main and uses FogFactor and Ambient only after Init has put the
// shared lighting code behind it.
const char* c_meshFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform int u_shadow;
uniform sampler2D u_texture;
out vec4 o_color;
)";
// With u_shadow set, the quad becomes a soft black disc: r is 0 at the centre of the uv square and
// 1 at the middle of its sides. Alpha is full up to r = 0.25 and zero from 1 on, so the corners
// vanish; at r = 0.5 about 74% is left. Fog thins the shadow out instead of tinting it, because
// the ground under it is already fogged.
const char* c_meshFragmentMain = R"(void main() {
    float fog = FogFactor(length(v_world - u_eye));
    if (u_shadow != 0) {
        float r = length(v_uv * 2.0 - 1.0);
        float a = v_color.a * (1.0 - smoothstep(0.25, 1.0, r)) * (1.0 - fog);
        o_color = vec4(0.0, 0.0, 0.0, a);
        return;
    }
    vec3 n = normalize(v_normal);
    float up = clamp(n.y, -1.0, 1.0);
    vec3 ambient = Ambient(up);
    vec4 albedo = v_color * texture(u_texture, v_uv);
    vec3 lit = albedo.rgb * (ambient + u_lightColor * max(dot(n, -u_lightDirection), 0.0));
    o_color = vec4(mix(lit, u_fogColor, fog), albedo.a);
}
)";

// A glow: the disc that RenderModule turned to the eye (its model's columns are the disc's right,
// up and toward-the-eye directions), shaded as the ball it stands for. The ball's normal under a
// point (x, y) of the unit disc is x right + y up + sqrt(1 - x² - y²) toward; its light and its
// upward share are then sums of x, y and that root times three numbers each that are the same over
// the whole disc, worked out once per vertex and not interpolated. The fog follows the distance
// from the eye, which changes little and smoothly over a disc: it is worked out per vertex.
const char* c_glowVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_color;
uniform mat4 u_viewProjection;
out vec2 v_disc;
out float v_fog;
flat out vec3 v_light;
flat out vec3 v_up;
flat out vec4 v_color;
)";
// A vector times a matrix from the left gives its dot product with each column, so v_light is the
// direction towards the light expressed in the disc's right, up and toward axes. Normalizing the
// columns takes the ball's size out, which requires all three to have a length above zero.
const char* c_glowVertexMain = R"(void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    v_disc = a_position.xy;
    mat3 axes = mat3(normalize(i_model[0].xyz), normalize(i_model[1].xyz), normalize(i_model[2].xyz));
    v_light = -u_lightDirection * axes;
    v_up = vec3(axes[0].y, axes[1].y, axes[2].y);
    v_fog = FogFactor(length(world.xyz - u_eye));
    v_color = i_color;
    gl_Position = u_viewProjection * world;
}
)";

// The ambient formula repeats the one in the shared lighting code, and the two have to change
// together or glows will be lit differently from meshes. The max under the root keeps points
// slightly outside the unit disc from producing NaN; they are shaded like the rim.
const char* c_glowFragment = R"(#version 330 core
in vec2 v_disc;
in float v_fog;
flat in vec3 v_light;
flat in vec3 v_up;
flat in vec4 v_color;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec3 n = vec3(v_disc, sqrt(max(1.0 - dot(v_disc, v_disc), 0.0)));
    float up = clamp(dot(n, v_up), -1.0, 1.0);
    vec3 ambient = up >= 0.0 ? mix(u_ambientEquator, u_ambientSky, up) : mix(u_ambientEquator, u_ambientGround, -up);
    vec3 lit = v_color.rgb * (ambient + u_lightColor * max(dot(n, v_light), 0.0));
    o_color = vec4(mix(lit, u_fogColor, v_fog), v_color.a);
}
)";

// A triangle that covers the screen; each pixel finds its view direction from the inverse of
// the camera's matrices.
const char* c_skyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel onto the far plane and takes the direction from the eye to it. Below the
// horizon the ground colour is reached in full at dir.y = -0.25; at -0.0625 the mix is sqrt(0.25)
// = 0.5, halfway there.
const char* c_skyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_eye;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_eye);
    vec3 color = dir.y >= 0.0 ? mix(u_horizon, u_top, pow(dir.y, 0.6))
                              : mix(u_horizon, u_ground, pow(min(-dir.y * 4.0, 1.0), 0.5));
    o_color = vec4(color, 1.0);
}
)";

// A backdrop sky (SkyGradient): its colours come per vertex, lit and fogged there as a flat surface
// facing u_normal (the mesh shader's lighting, evaluated once per vertex); each pixel only takes
// the interpolated colour. The quad is cut into rows at its colours and into columns, so that the
// fog, which follows the distance from the eye, stays close to the per-pixel one.
const char* c_gradientVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_color;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform vec3 u_normal;
out vec3 v_color;
)";
// The light is the same at every vertex because u_normal is one value per sky; just the vertex
// colour and the fog vary. u_normal is not normalized here, so it has to arrive with unit length.
const char* c_gradientVertexMain = R"(void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    float up = clamp(u_normal.y, -1.0, 1.0);
    vec3 ambient = Ambient(up);
    vec3 lit = a_color * (ambient + u_lightColor * max(dot(u_normal, -u_lightDirection), 0.0));
    v_color = mix(lit, u_fogColor, FogFactor(length(world.xyz - u_eye)));
    gl_Position = u_viewProjection * world;
}
)";

// Opaque by design: backdrops are drawn with blending off and take part in the depth test like
// solid meshes.
const char* c_gradientFragment = R"(#version 330 core
in vec3 v_color;
out vec4 o_color;
void main() {
    o_color = vec4(v_color, 1.0);
}
)";

// Columns of a backdrop sky's mesh.
constexpr int c_gradientColumns = 8;

// Gives -1 for a uniform that the program lacks or that the linker dropped as unused, and GL
// ignores a glUniform call on -1. That is why SetLighting can set the same list in programs that
// use just part of it.
GLint Loc(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}
void SetVec3(unsigned program, const char* name, const Vec3& v) {
    glUniform3f(Loc(program, name), v.x, v.y, v.z);
}
// The uniforms of the shared light and fog code (c_lighting) in a program that uses it.
void SetLighting(unsigned program, const Vec3& eye, const SceneLighting& light) {
    // glUniform calls write to the program in use, whatever `program` says, so the caller must
    // have made it current with glUseProgram first.
    SetVec3(program, "u_eye", eye);
    SetVec3(program, "u_lightDirection", light.lightDirection);
    SetVec3(program, "u_lightColor", light.lightColor);
    SetVec3(program, "u_ambientSky", light.ambientSky);
    SetVec3(program, "u_ambientEquator", light.ambientEquator);
    SetVec3(program, "u_ambientGround", light.ambientGround);
    glUniform1i(Loc(program, "u_fog"), light.fog ? 1 : 0);
    glUniform1f(Loc(program, "u_fogStart"), light.fogStart);
    glUniform1f(Loc(program, "u_fogEnd"), light.fogEnd);
    SetVec3(program, "u_fogColor", light.fogColor);
}

}  // namespace

// On failure the half-built renderer is destroyed here, and its destructor deletes the programs
// that did link. The caller gets null and, if it passed one, a filled error string.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->Init(error)) return nullptr;
    return renderer;
}

// Checks the context before touching anything else, then links the programs and creates the
// objects shared by all passes. It stops at the first failure and leaves what exists to the
// destructor.
bool GlRenderer::Init(std::string* error) {
#if VX_GL_ES
    // The browser's WebGL 2 context is OpenGL ES 3.0 or better.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        if (error)
            *error = std::string("WebGL 2 is not available (this context offers ") +
                     (version ? version : "nothing") + ")";
        return false;
    }
#else
    // epoxy reports the version as major x 10 + minor, so 33 stands for 3.3. The second test is
    // needed because an OpenGL ES context can be recent enough by number and still not accept
    // these desktop shaders.
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        if (error)
            *error = "OpenGL 3.3 is not available (this context offers " +
                     std::to_string(epoxy_gl_version()) + ")";
        return false;
    }
#endif
    // The lit shaders take the shared light and fog between their declarations and their code.
    const std::string meshFragment = std::string(c_meshFragment) + c_lighting + c_meshFragmentMain;
    const std::string gradientVertex = std::string(c_gradientVertex) + c_lighting + c_gradientVertexMain;
    // A program of 0 means that linking failed; the members double as the record of what the
    // destructor has to delete.
    m_meshProgram = GlLinkProgram(c_meshVertex, meshFragment.c_str(), error);
    if (!m_meshProgram) return false;
    m_skyProgram = GlLinkProgram(c_skyVertex, c_skyFragment, error);
    if (!m_skyProgram) return false;
    m_gradientProgram = GlLinkProgram(gradientVertex.c_str(), c_gradientFragment, error);
    if (!m_gradientProgram) return false;
    const std::string glowVertex = std::string(c_glowVertex) + c_lighting + c_glowVertexMain;
    m_glowProgram = GlLinkProgram(glowVertex.c_str(), c_glowFragment, error);
    if (!m_glowProgram) return false;
    // Must exist before the first Mesh() call, which ties this buffer's name into each mesh's
    // vertex array.
    glGenBuffers(1, &m_instanceBuffer);
    // Stays empty. The sky's vertices come from gl_VertexID, but a core profile refuses to draw
    // without some vertex array bound.
    glGenVertexArrays(1, &m_skyVao);
    m_white = GlCreateWhiteTexture();
    return true;
}

// Also runs for a renderer whose Init stopped halfway, hence the checks for zero further down.
GlRenderer::~GlRenderer() {
    for (auto& [key, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, t] : m_textures)
        glDeleteTextures(1, &t.texture);
    for (auto& [key, t] : m_targets) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
        // The render texture may outlive the renderer. Its stored GL name is reset so that nobody
        // samples a texture that has just been deleted.
        if (auto source = t.source.lock()) source->SetGlTexture(0);
    }
    for (auto& [key, m] : m_gradients) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    if (m_white) glDeleteTextures(1, &m_white);
    if (m_instanceBuffer) glDeleteBuffers(1, &m_instanceBuffer);
    if (m_skyVao) glDeleteVertexArrays(1, &m_skyVao);
    if (m_meshProgram) glDeleteProgram(m_meshProgram);
    if (m_skyProgram) glDeleteProgram(m_skyProgram);
    if (m_gradientProgram) glDeleteProgram(m_gradientProgram);
    if (m_glowProgram) glDeleteProgram(m_glowProgram);
}

// Finds or builds the mesh of a backdrop sky for a list of colours, bottom to top. The key is the
// exact colour values, so skies with equal lists share one mesh, and an entry stays until the
// renderer is destroyed. The list must hold at least one colour.
const GlRenderer::GpuMesh& GlRenderer::Gradient(const std::vector<Vec3>& colors) {
    std::vector<float> key;
    key.reserve(colors.size() * 3);
    for (const Vec3& c : colors)
        key.insert(key.end(), {c.x, c.y, c.z});
    auto it = m_gradients.find(key);
    if (it != m_gradients.end()) return it->second;
    // Rows of vertices at the colours (evenly spaced bottom to top), columns across.
    struct Vertex {
        Vec3 position;
        Vec3 color;
    };
    // A quad needs two rows even for a single colour; both rows then take colour 0 and the sky is
    // plain.
    const int rows = std::max<int>(2, static_cast<int>(colors.size()));
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (int r = 0; r < rows; ++r) {
        // Spreads the rows over -0.5 to 0.5: three colours land at -0.5, 0 and 0.5. The model
        // matrix gives the quad its real size.
        const float y = static_cast<float>(r) / static_cast<float>(rows - 1) - 0.5f;
        const Vec3 color = colors[std::min(colors.size() - 1, static_cast<size_t>(r))];
        for (int c = 0; c <= c_gradientColumns; ++c)
            vertices.push_back({Vec3(static_cast<float>(c) / c_gradientColumns - 0.5f, y, 0.0f), color});
    }
    // Eight columns of quads need nine vertices per row.
    const uint32_t stride = c_gradientColumns + 1;
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rows); ++r)
        for (uint32_t c = 0; c < c_gradientColumns; ++c) {
            // The corners of one cell: a and b on the lower row, d and e above them. The first
            // cell is 0, 1, 9, 10 and becomes the triangles 0-1-10 and 0-10-9.
            const uint32_t a = r * stride + c, b = a + 1, d = a + stride, e = d + 1;
            indices.insert(indices.end(), {a, b, e, a, e, d});
        }
    GpuMesh m;
    m.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glGenBuffers(1, &m.ebo);
    // The element buffer binding is recorded in the bound vertex array, so it must be made before
    // the array is unbound; drawing later binds just the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return m_gradients.emplace(std::move(key), m).first->second;
}

// Finds or builds the GPU copy of a library mesh. The vertex array it records covers both the
// mesh's own buffers and the shared instance buffer, so a draw only has to bind that array. The
// mesh data is uploaded once and not compared again, so later changes to it would not show.
const GlRenderer::GpuMesh& GlRenderer::Mesh(const MeshKey& key) {
    auto it = m_meshes.find(key);
    if (it != m_meshes.end()) return it->second;
    const MeshData& data = MeshLibrary::Get(key);
    GpuMesh m;
    m.indexCount = static_cast<int>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &m.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Per-instance attributes come from the shared instance buffer, refilled for every batch.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // glVertexAttribPointer remembers the buffer bound at the time of the call, here the instance
    // buffer. A mat4 attribute is set up as four vec4 columns: column 2 goes to location 5 at two
    // Vec4 sizes into the model. The divisor of 1 moves on once per instance instead of once per
    // vertex.
    for (int column = 0; column < 4; ++column) {
        GLuint location = 3 + static_cast<GLuint>(column);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(offsetof(DrawInstance, model) + sizeof(Vec4) * column));
        glVertexAttribDivisor(location, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                          reinterpret_cast<void*>(offsetof(DrawInstance, color)));
    glVertexAttribDivisor(7, 1);
    glBindVertexArray(0);
    return m_meshes.emplace(key, m).first->second;
}

// Returns the GL texture for a texture, uploading it when it is new or its revision has changed;
// null gives the white texture, which leaves the instance colour as it is. The call may change the
// texture binding, so callers bind the result afterwards.
unsigned GlRenderer::TextureFor(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return m_white;
    GpuTexture& gpu = m_textures[texture.get()];
    // The map is keyed by address, and a new texture can be allocated where a freed one stood. The
    // weak reference tells the two apart; it is also expired in an entry that the lookup above has
    // just created.
    if (gpu.source.expired() || gpu.source.lock() != texture) {
        if (gpu.texture) glDeleteTextures(1, &gpu.texture);
        gpu = GpuTexture{};
        gpu.source = texture;
    }
    if (!gpu.texture) {
        glGenTextures(1, &gpu.texture);
        glBindTexture(GL_TEXTURE_2D, gpu.texture);
        GlSetSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT);
    }
    // Pixels are sent again only after a change. The mipmaps are derived from them and the
    // minifying filter reads them, so they have to be rebuilt with each upload.
    if (gpu.revision != texture->revision()) {
        glBindTexture(GL_TEXTURE_2D, gpu.texture);
        GlUploadRgba(texture->width(), texture->height(), texture->pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        gpu.revision = texture->revision();
    }
    return gpu.texture;
}

// Makes the target's framebuffer current, or the screen's for null. The colour texture, depth
// buffer and framebuffer are created on the first use, with the size the target has at that
// moment.
bool GlRenderer::BindTarget(const std::shared_ptr<RenderTexture>& target) {
    if (!target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    GpuTarget& t = m_targets[target->id()];
    if (!t.framebuffer) {
        t.source = target;
        t.width = target->width();
        t.height = target->height();
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        // A null pointer reserves the storage without filling it; the pass's clear or drawing
        // provides the content.
        GlUploadRgba(t.width, t.height, nullptr);
        // The filter must not ask for mipmaps: only the base level exists, and GL treats a texture
        // with missing levels as incomplete.
        GlSetSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
        glGenFramebuffers(1, &t.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogError("A render texture of " + std::to_string(t.width) + "x" +
                            std::to_string(t.height) + " cannot be drawn into; its camera draws nothing");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        // Hands the colour texture to the RenderTexture for others to sample. The renderer keeps
        // ownership and deletes it.
        target->SetGlTexture(t.color);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    return true;
}

// Frees GL objects whose texture or render target no longer exists. The weak references do not
// keep their owners alive, so dropping the last outside reference is enough. Unlike the destructor
// it has no owner left to notify.
void GlRenderer::ReleaseUnused() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            // erase returns the next entry; incrementing the erased iterator would be undefined.
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (it->second.source.expired()) {
            glDeleteFramebuffers(1, &it->second.framebuffer);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = m_targets.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws all instances of one mesh in a single call. Program, uniforms, texture and blending are
// the caller's to set beforehand.
void GlRenderer::DrawInstances(const MeshKey& mesh, const std::vector<DrawInstance>& instances) {
    if (instances.empty()) return;
    // Fetched before the instance buffer is bound, because building a mesh changes the array
    // buffer binding.
    const GpuMesh& m = Mesh(mesh);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // Replaces the buffer's whole store, which lets the driver keep the old one for draws still in
    // flight instead of waiting for them. The vertex arrays refer to the buffer by name and stay
    // valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(DrawInstance)),
                 instances.data(), GL_STREAM_DRAW);
    glBindVertexArray(m.vao);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
}

// Draws one camera's picture: clear, solid meshes nearest first, skies, shadows, then transparent
// batches. It sets the state it needs at the start instead of trusting what overlays or an earlier
// pass left behind.
void GlRenderer::DrawPass(const RenderFrame& frame, const CameraPass& pass) {
    if (!BindTarget(pass.target)) return;
    int width = pass.target ? pass.width : frame.width;
    int height = pass.target ? pass.height : frame.height;
    glViewport(0, 0, width, height);
    // glClear obeys the depth mask, so writing must be on before the clear or the old depth would
    // survive.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // The procedural sky lies at depth 1, exactly the cleared value. GL_LESS would reject it
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The meshes wind clockwise on screen for front faces (see Mesh.h).
    glFrontFace(GL_CW);

    const glm::mat4 viewProjection = pass.projection * pass.view;
    const SceneLighting& light = frame.lighting;
    switch (pass.clear) {
        // A skybox camera clears the colour as well, although the sky later covers the empty
        // pixels; the depth clear is what the meshes need.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    // The mesh program is the resting state of this method: any step that switches to another
    // program must switch back to p, since later steps set uniforms and draw without selecting it
    // again.
    const unsigned p = m_meshProgram;
    glUseProgram(p);
    glUniformMatrix4fv(Loc(p, "u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    SetLighting(p, pass.eye, light);
    glUniform1i(Loc(p, "u_texture"), 0);
    glUniform1i(Loc(p, "u_shadow"), 0);
    glActiveTexture(GL_TEXTURE0);

    // The backdrop skies and then the procedural sky go after the opaque meshes (the backdrops
    // at their own depth, the procedural sky at the far plane), so that software GL shades only
    // the pixels nothing covers: the depth test drops the rest before their shaders run. Drawn
    // first without writing depth instead, every pixel of them would be shaded and then, where
    // something stands in front, shaded again.
    bool skyDone = false;
    // Runs at most once per pass, either before the first transparent batch or at the end. Both
    // calls come before blending is turned on and depth writes are turned off, which the backdrops
    // need in order to be opaque and hide what lies behind them.
    auto drawSky = [&] {
        skyDone = true;
        if (!pass.skies.empty()) {
            const unsigned g = m_gradientProgram;
            glUseProgram(g);
            glUniformMatrix4fv(Loc(g, "u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
            SetLighting(g, pass.eye, light);
            // A backdrop shows from both sides, so the winding of its triangles does not matter.
            glDisable(GL_CULL_FACE);
            for (const SkyGradientDraw& sky : pass.skies) {
                glUniformMatrix4fv(Loc(g, "u_model"), 1, GL_FALSE, glm::value_ptr(sky.model));
                SetVec3(g, "u_normal", sky.normal);
                const GpuMesh& m = Gradient(sky.colors);
                glBindVertexArray(m.vao);
                glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
            }
            glEnable(GL_CULL_FACE);
            glUseProgram(p);
        }
        // Backdrops are drawn whatever the clear mode; the procedural sky belongs to Skybox alone.
        // The mesh program is already current again at this point.
        if (pass.clear != CameraClearFlags::Skybox) return;
        glUseProgram(m_skyProgram);
        glm::mat4 inverse = glm::inverse(viewProjection);
        glUniformMatrix4fv(Loc(m_skyProgram, "u_inverseViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(inverse));
        SetVec3(m_skyProgram, "u_eye", pass.eye);
        SetVec3(m_skyProgram, "u_top", light.sky.top);
        SetVec3(m_skyProgram, "u_horizon", light.sky.horizon);
        SetVec3(m_skyProgram, "u_ground", light.sky.ground);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(m_skyVao);
        // The three ids give the corners (-1, -1), (3, -1) and (-1, 3), a triangle that contains
        // the whole screen without a diagonal seam.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glUseProgram(p);
    };

    bool shadowsDone = false;
    // Runs after the skies and before transparent batches, so that shadows darken what is already
    // drawn and see-through things blend over them. It leaves blending on and depth writes off;
    // the transparent loop sets both anyway, and the end of the pass resets them.
    auto drawShadows = [&] {
        shadowsDone = true;
        if (pass.shadows.empty()) return;
        glUniform1i(Loc(p, "u_shadow"), 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Shadows are still tested against depth but do not write it, so overlapping ones blend
        // instead of cutting each other off.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets pull the shadow towards the eye in depth, which keeps it from
        // flickering against the surface it lies on.
        glPolygonOffset(-1.0f, -4.0f);
        glBindTexture(GL_TEXTURE_2D, m_white);
        DrawInstances(MeshKey{MeshKind::Plane}, pass.shadows);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Transparent batches use the same program next and would otherwise be drawn as black
        // discs.
        glUniform1i(Loc(p, "u_shadow"), 0);
    };
    // Solid meshes nearest first, so that the depth test spares software GL the shading of what
    // a nearer one covers: each batch's instances by how near the eye each one's box comes (a
    // coin's face before the rim behind it, which share a centre), and the batches by their
    // nearest instance.
    auto nearness = [&](const DrawInstance& d) {
        // The eye in the unit mesh's space (the model's columns are scaled axes, no shear), held
        // to the unit box, and the distance between the two back in the world.
        const Vec3 at(d.model[3]);
        // For example, an eye 5 m along x from a box scaled to 2 m gives 10 / 4 = 2.5, held to
        // 0.5; the nearest point is then at 1 m and the result is 4 squared = 16.
        const Vec3 offset = pass.eye - at;
        Vec3 nearest = at;
        for (int axis = 0; axis < 3; ++axis) {
            const Vec3 column(d.model[axis]);
            const float squared = glm::dot(column, column);
            // An axis scaled to zero has no extent to move along, and dividing by its squared
            // length would give NaN, which breaks the ordering that sorting requires.
            if (!(squared > 0)) continue;
            nearest += column * std::clamp(glm::dot(offset, column) / squared, -0.5f, 0.5f);
        }
        // The squared distance sorts the same as the distance and saves the root. It is 0 when the
        // eye is inside the box.
        return glm::dot(pass.eye - nearest, pass.eye - nearest);
    };
    // The list, the key pool and m_sorted are members so that their memory is reused from pass to
    // pass instead of being allocated anew.
    std::vector<SolidBatch>& solids = m_solids;
    solids.clear();
    for (const DrawBatch& batch : pass.batches) {
        if (batch.transparent || batch.instances.empty()) continue;
        // Entry n of the pool belongs to entry n of solids. The pool only grows, so it may hold
        // stale lists past the end of solids, which are not read.
        if (m_solidPool.size() <= solids.size()) m_solidPool.emplace_back();
        std::vector<std::pair<float, size_t>>& keys = m_solidPool[solids.size()];
        keys.resize(batch.instances.size());
        for (size_t i = 0; i < batch.instances.size(); ++i)
            keys[i] = {nearness(batch.instances[i]), i};
        // Pairs compare by distance and then by index, so instances at equal distance keep their
        // order in the batch.
        std::sort(keys.begin(), keys.end());
        // Empty batches were skipped above, so there is a first key, and after sorting it is the
        // nearest.
        solids.push_back({&batch, keys.front().first});
    }
    // The batches are sorted through indices because solids and the pool run in parallel; moving
    // the entries of solids would pair them with the wrong keys.
    std::vector<size_t> order(solids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return solids[a].nearest < solids[b].nearest; });
    for (size_t i : order) {
        const DrawBatch& batch = *solids[i].batch;
        const std::vector<std::pair<float, size_t>>& keys = m_solidPool[i];
        m_sorted.resize(keys.size());
        // Instances are copied in sorted order, as the GPU draws them in the order they have in
        // the buffer.
        for (size_t k = 0; k < keys.size(); ++k)
            m_sorted[k] = batch.instances[keys[k].second];
        glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture));
        DrawInstances(batch.mesh, m_sorted);
    }
    // Transparent batches are drawn in the order the pass lists them, with no sorting here. Since
    // blending depends on that order, whoever builds the pass has to list them back to front.
    for (const DrawBatch& batch : pass.batches) {
        if (!batch.transparent) continue;
        // What shows through has to be in the picture before anything is blended over it, so the
        // first transparent batch triggers the skies and then the shadows.
        if (!skyDone) drawSky();
        if (!shadowsDone) drawShadows();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Set again for each batch; without depth writes, one transparent surface does not hide
        // another that is drawn later.
        glDepthMask(GL_FALSE);
        // Glows have their own program, which samples no texture. The light and fog are set again
        // because uniforms belong to a program and those of the mesh program do not carry over.
        if (batch.mesh.kind == MeshKind::Glow) {
            const unsigned g = m_glowProgram;
            glUseProgram(g);
            glUniformMatrix4fv(Loc(g, "u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
            SetLighting(g, pass.eye, light);
            DrawInstances(batch.mesh, batch.instances);
            glUseProgram(p);
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture));
        DrawInstances(batch.mesh, batch.instances);
    }
    // Covers a pass without transparent batches, where the loop above never got to them.
    if (!skyDone) drawSky();
    if (!shadowsDone) drawShadows();
    // Restores writing and turns blending off so that a later pass or clear does not inherit the
    // transparent state.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Draws one frame: passes first, in the order given, then overlays on the screen. It does not swap
// buffers; that is left to the caller.
void GlRenderer::Render(const RenderFrame& frame, const std::vector<RenderOverlay>& overlays) {
    ReleaseUnused();
    // Kept for WriteScreenshot, which has no frame to ask for the size.
    m_screenWidth = frame.width;
    m_screenHeight = frame.height;
    bool screenDrawn = false;
    for (const CameraPass& pass : frame.passes) {
        DrawPass(frame, pass);
        if (!pass.target) screenDrawn = true;
    }
    // The last pass may have drawn into a texture, with that texture's viewport; the overlays must
    // go to the screen at its full size.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.width, frame.height);
    if (!screenDrawn) {
        // No camera draws to the screen: black, as a frame with nothing to show.
        glClearColor(0, 0, 0, 1);
        // Without any pass nothing has set the depth mask in this frame, and the clear would skip
        // the depth buffer if it were off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (overlays.empty()) return;
    // Overlays paint in list order over the finished picture, without depth or culling. This state
    // is set once for all of them, so an overlay that changes it affects the ones after it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const RenderOverlay& overlay : overlays)
        overlay(frame.width, frame.height);
    glBindVertexArray(0);
    glUseProgram(0);
}

// The count is kept by GlUtil, not by this renderer.
long long GlRenderer::programsLinked() const {
    return GlProgramsLinked();
}

// Saves the last rendered screen picture, overlays included, as a PNG. It reads the back buffer,
// so it must run after Render and before the buffers are swapped; after a swap the back buffer's
// content is undefined.
bool GlRenderer::WriteScreenshot(const std::filesystem::path& file, std::string* error) {
    const int w = m_screenWidth, h = m_screenHeight;
    if (w <= 0 || h <= 0) {
        if (error) *error = "nothing has been drawn yet";
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // By default GL pads each row to a multiple of 4 bytes. At a width of 541 a row has 1623 bytes
    // and would be written as 1624, running past the end of the tightly sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top, a PNG's top to bottom.
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> flipped(pixels.size());
    // With three rows, row 0 of the file comes from GL's row 2, row 1 stays and row 2 comes from
    // row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    pixels.data() + static_cast<size_t>(h - 1 - y) * row, row);
    std::error_code ec;
    // An error here is not reported by itself; if the folder is missing, writing the file fails
    // next and returns the error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside the target and renamed over it, so that a reader never sees half a picture.
    std::filesystem::path partial = file;
    partial += ".partial";
    if (!stbi_write_png(partial.string().c_str(), w, h, 3, flipped.data(), static_cast<int>(row))) {
        std::filesystem::remove(partial, ec);
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    // The overload with an error code reports failure instead of throwing, so the partial file can
    // still be removed.
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        if (error) *error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Returns a render texture's pixels as RGBA bytes with GL's row order, bottom row first, unlike
// the flipped screenshot. The result is empty for a texture that no pass has drawn into yet.
// Afterwards the screen's framebuffer is bound, whatever was bound before.
std::vector<uint8_t> GlRenderer::ReadPixels(const RenderTexture& texture) {
    auto it = m_targets.find(texture.id());
    if (it == m_targets.end() || !it->second.framebuffer) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(it->second.width) *
                                static_cast<size_t>(it->second.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, it->second.width, it->second.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

}  // namespace vx
