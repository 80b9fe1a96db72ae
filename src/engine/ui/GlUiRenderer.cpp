// The OpenGL 3.3 core renderer of the UI: one shader (a texture times the vertex colour), one
// streaming vertex buffer, a GPU copy of each texture drawn (refreshed when its revision moves
// on, dropped when the texture is gone), blending on, depth test off.

#include "engine/render/GlApi.h"

#include <map>
#include <memory>

#include "engine/Log.h"
#include "engine/render/GlUtil.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRenderer.h"

namespace vx {
namespace {

// Positions arrive in pixels with the origin at the bottom left and become clip coordinates: on a
// screen 1080 wide, x = 0, 540 and 1080 give -1, 0 and 1.
const char* c_vertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* c_fragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

// Creates its GL objects on the first Prepare or Draw, so both need a current GL context, as does
// the destructor once that setup has succeeded. A failed setup is final: m_failed turns later
// calls into no-ops, and the error is logged once.
class GlUiRenderer final : public UiRenderer {
public:
    ~GlUiRenderer() override {
        if (!m_ready) return;
        // Holds only names generated here; external textures never enter the map and are left to
        // their owner.
        for (auto& [id, entry] : m_textures)
            glDeleteTextures(1, &entry.name);
        glDeleteTextures(1, &m_white);
        glDeleteBuffers(1, &m_vbo);
        glDeleteBuffers(1, &m_ibo);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteProgram(m_program);
    }

    void Prepare() override {
        if (!m_ready && !m_failed) Init();
    }

    void Draw(const UiDrawList& list, Vec2 screenSize) override {
        if (list.empty() || m_failed) return;
        if (!m_ready && !Init()) return;
        DropGoneTextures();

        // The viewport is the one setting put back to its earlier value. Blending and the depth
        // test end in fixed states, off and on, whatever they were before.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, static_cast<GLsizei>(screenSize.x), static_cast<GLsizei>(screenSize.y));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 0.5 leaves
        // 0.75, where the colour factors would leave 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        glUseProgram(m_program);
        glUniform2f(m_screenUniform, screenSize.x, screenSize.y);
        glUniform1i(m_textureUniform, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(UiVertex)),
                     list.vertices().data(), GL_STREAM_DRAW);
        // The index buffer binding is part of the vertex array's state, so the vertex array must
        // be bound first.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)), list.indices().data(),
                     GL_STREAM_DRAW);
        for (const UiBatch& batch : list.batches()) {
            // TextureFor may bind and upload a texture itself, which relies on unit 0 being the
            // active one.
            glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture));
            // firstIndex counts indices while GL wants a byte offset: index 6 becomes 24.
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        }
        glBindVertexArray(0);
        glUseProgram(0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

private:
    struct Entry {
        // Weak, so that the GPU copy does not keep the texture alive; expiry is the signal to
        // delete the copy.
        std::weak_ptr<const UiTexture> texture;
        GLuint name = 0;
        uint64_t revision = 0;
    };

    bool Init() {
        std::string error;
        m_program = GlLinkProgram(c_vertexShader, c_fragmentShader, &error);
        if (!m_program) {
            Debug::LogError("UI: " + error);
            m_failed = true;
            return false;
        }
        m_screenUniform = glGetUniformLocation(m_program, "uScreen");
        m_textureUniform = glGetUniformLocation(m_program, "uTexture");

        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_vbo);
        glGenBuffers(1, &m_ibo);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glEnableVertexAttribArray(0);
        // Records the buffer bound to GL_ARRAY_BUFFER at this moment, so m_vbo has to be bound
        // before. Locations 0, 1 and 2 match the layout numbers in the vertex shader.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, color)));
        glBindVertexArray(0);

        m_white = GlCreateWhiteTexture();
        // Set last, since the destructor takes it to mean that all the objects exist.
        m_ready = true;
        return true;
    }

    // Picks the GL name for a batch. No texture, or one without pixels, gives the white texture,
    // which leaves the plain vertex colour; an external name is passed through as it is.
    GLuint TextureFor(const std::shared_ptr<const UiTexture>& texture) {
        if (!texture) return m_white;
        if (texture->externalTexture()) return texture->externalTexture();
        if (texture->width() <= 0 || texture->height() <= 0 || texture->pixels().empty()) return m_white;
        Entry& entry = m_textures[texture->id()];
        if (!entry.name) {
            glGenTextures(1, &entry.name);
            entry.texture = texture;
        }
        glBindTexture(GL_TEXTURE_2D, entry.name);
        // The GL name stays the same when the content changes. Sampling is set only along with an
        // upload, so a change of linearFilter shows only once the revision changes too.
        if (entry.revision != texture->revision()) {
            GlUploadRgba(texture->width(), texture->height(), texture->pixels().data());
            const GLint filter = texture->linearFilter ? GL_LINEAR : GL_NEAREST;
            GlSetSampling(filter, filter, GL_CLAMP_TO_EDGE);
            entry.revision = texture->revision();
        }
        return entry.name;
    }

    // Runs at the start of each draw that has something to show, while the GL context is in use,
    // because a texture may be released at a time when GL calls are not possible.
    void DropGoneTextures() {
        for (auto it = m_textures.begin(); it != m_textures.end();) {
            if (it->second.texture.expired()) {
                glDeleteTextures(1, &it->second.name);
                // erase returns the next entry, so the loop advances by itself only when nothing
                // is removed.
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool m_ready = false;
    bool m_failed = false;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_ibo = 0, m_white = 0;
    GLint m_screenUniform = -1, m_textureUniform = -1;
    std::map<uint64_t, Entry> m_textures;
};

}  // namespace

std::unique_ptr<UiRenderer> MakeGlUiRenderer() {
    return std::make_unique<GlUiRenderer>();
}

}  // namespace vx
