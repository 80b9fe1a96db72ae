#pragma once
// One frame as the renderers draw it: the scene's lighting and, per camera, the instances to draw
// grouped into batches. A batch is one draw call: every instance of one mesh with one texture
// (the colour is per instance), solid or see-through. The render module builds the frame from
// the world; renderers only turn it into GL calls, so the frame (and its draw-call count) is the
// same with or without a window.

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace vx {

class Texture;
class RenderTexture;

struct DrawInstance {
    glm::mat4 model{1.0f};
    Vec4 color{1.0f};
};

struct DrawBatch {
    MeshKey mesh;
    std::shared_ptr<const Texture> texture;  // null: untextured
    bool transparent = false;
    std::vector<DrawInstance> instances;
};

/// A backdrop's sky (SkyGradient): a unit quad in its local XY plane (-0.5..0.5), coloured from
/// the bottom edge to the top through evenly spaced colours, lit as a surface facing `normal`.
/// One draw call, after the solid batches.
struct SkyGradientDraw {
    glm::mat4 model{1.0f};
    /// The quad's world normal on the side the camera sees.
    Vec3 normal{0.0f, 0.0f, 1.0f};
    /// Bottom to top; at least one.
    std::vector<Vec3> colors;
};

/// The colours of the procedural sky: straight up, at the horizon and below it.
struct SkyColors {
    Vec3 top{0.30f, 0.52f, 0.86f};
    Vec3 horizon{0.80f, 0.87f, 0.95f};
    Vec3 ground{0.40f, 0.38f, 0.36f};
};

/// How much of the sky's colours reaches surfaces as ambient light when the ambient comes from
/// the sky.
constexpr float c_skyAmbientShare = 0.55f;

struct SceneLighting {
    /// The direction the main light travels (unit length).
    Vec3 lightDirection{0.0f, -1.0f, 0.0f};
    /// The main light's colour times its intensity.
    Vec3 lightColor{1.0f};
    /// Ambient light from above, from the horizon and from below (flat: all three the same).
    Vec3 ambientSky{1.0f}, ambientEquator{1.0f}, ambientGround{1.0f};
    SkyColors sky;
    bool fog = false;
    float fogStart = 0.0f, fogEnd = 300.0f;
    Vec3 fogColor{1.0f};
};

struct CameraPass {
    /// Null: the screen.
    std::shared_ptr<RenderTexture> target;
    int width = 1, height = 1;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    Vec3 eye{0.0f};
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background;
    /// Solid batches first, then see-through ones.
    std::vector<DrawBatch> batches;
    /// Backdrop skies, one call each after the solid batches.
    std::vector<SkyGradientDraw> skies;
    /// Blob shadows, drawn in one call after the solid batches (plane instances, colour alpha =
    /// darkness).
    std::vector<DrawInstance> shadows;

    int drawCalls() const {
        return static_cast<int>(batches.size() + skies.size()) + (shadows.empty() ? 0 : 1) +
               (clear == CameraClearFlags::Skybox ? 1 : 0);
    }
};

struct RenderFrame {
    /// The screen, pixels.
    int width = 1, height = 1;
    SceneLighting lighting;
    /// In drawing order: cameras with a target texture, then the screen's, each by depth.
    std::vector<CameraPass> passes;

    int drawCalls() const {
        int n = 0;
        for (const CameraPass& p : passes)
            n += p.drawCalls();
        return n;
    }
};

}  // namespace vx
