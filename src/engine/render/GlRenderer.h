#pragma once
// The OpenGL 3.3 core renderer. Create it with the window's context current; it must be
// destroyed while that context still exists. Meshes are uploaded on first use and kept;
// textures on first use and after each Touch; render textures get a framebuffer the first time a
// camera draws into them. GPU copies of textures that are gone are released at the next frame.
//
// Lighting per pixel: albedo × (ambient by the normal + main light × max(0, n·l)), then linear
// fog by the distance from the eye. The sky is a gradient drawn behind everything; backdrop skies
// (SkyGradient) are lit the same way per vertex.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Renderer.h"

namespace vx {

class GlRenderer final : public Renderer {
public:
    /// Null with the reason if the current context cannot run the renderer (no OpenGL 3.3, a
    /// shader that does not compile).
    static std::unique_ptr<GlRenderer> Create(std::string* error);
    ~GlRenderer() override;

    void Render(const RenderFrame& frame, const std::vector<RenderOverlay>& overlays) override;
    bool WriteScreenshot(const std::filesystem::path& file, std::string* error) override;
    bool draws() const override { return true; }
    long long programsLinked() const override;

    /// Reads back a render texture's pixels (RGBA, rows bottom to top); empty if it has none.
    std::vector<uint8_t> ReadPixels(const RenderTexture& texture);

private:
    GlRenderer() = default;
    bool Init(std::string* error);

    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const Texture> source;
        unsigned texture = 0;
        uint64_t revision = 0;
    };
    struct GpuTarget {
        std::weak_ptr<RenderTexture> source;
        unsigned framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    const GpuMesh& Mesh(const MeshKey& key);
    /// The mesh of a backdrop sky with these colours, made on first use.
    const GpuMesh& Gradient(const std::vector<Vec3>& colors);
    unsigned TextureFor(const std::shared_ptr<const Texture>& texture);
    bool BindTarget(const std::shared_ptr<RenderTexture>& target);
    void ReleaseUnused();
    void DrawPass(const RenderFrame& frame, const CameraPass& pass);
    void DrawInstances(const MeshKey& mesh, const std::vector<DrawInstance>& instances);

    unsigned m_meshProgram = 0, m_skyProgram = 0, m_gradientProgram = 0, m_glowProgram = 0;
    unsigned m_instanceBuffer = 0, m_skyVao = 0, m_white = 0;
    std::map<MeshKey, GpuMesh> m_meshes;
    std::map<std::vector<float>, GpuMesh> m_gradients;  // by their colours
    std::unordered_map<const Texture*, GpuTexture> m_textures;
    std::unordered_map<uint64_t, GpuTarget> m_targets;
    int m_screenWidth = 0, m_screenHeight = 0;
    std::vector<DrawInstance> m_sorted;  // an opaque batch's instances, nearest first
    // Per opaque batch of a pass, its instances' nearness to the eye and their index; kept
    // between frames so that sorting allocates nothing.
    std::vector<std::vector<std::pair<float, size_t>>> m_solidPool;
    struct SolidBatch {
        const DrawBatch* batch;
        float nearest;  // the squared distance of its nearest instance
    };
    std::vector<SolidBatch> m_solids;
};

}  // namespace vx
