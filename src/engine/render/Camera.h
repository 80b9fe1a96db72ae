#pragma once
// A camera: what the renderer draws from. It looks along its object's +Z with +Y up and +X to
// the right of the picture (the world is left-handed); the projection converts to OpenGL's clip
// space, so no other code deals with GL's conventions.
//
// The first enabled camera on an active object that draws to the screen (no target texture) is
// the main camera. Cameras draw in order of `depth` (lower first), those with a target texture
// before the screen's.
//
// The field of view is vertical: a narrower screen sees less to the sides. With
// `keepWidthBelowAspect` set (a width / height ratio, such as 0.5625 for 9:16), a screen narrower
// than that ratio sees as far to the sides as that ratio would, and more above and below instead
// (the vertical angle grows); wider screens keep `fieldOfView` as the vertical angle. A phone game
// drawn for 9:16 then shows the same stretch of course on a tall 9:20 phone.
//
// Scene fields: "fieldOfView" (vertical, degrees, default 60), "keepWidthBelowAspect" (0: off),
// "nearClipPlane" (0.3),
// "farClipPlane" (1000), "backgroundColor", "clearFlags" ("skybox", "color", "depth",
// "nothing"; default "skybox"), "cullingMask" (bits of the layers drawn, default all), "depth".

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Registry.h"

namespace vx {

class RenderTexture;

enum class CameraClearFlags : int {
    /// The procedural sky behind everything.
    Skybox = 1,
    /// The background colour.
    SolidColor = 2,
    /// Keep the colour of what was drawn before, clear depth only (a camera over another).
    Depth = 3,
    /// Clear nothing.
    Nothing = 4,
};

class Camera final : public Component {
public:
    /// The main camera of the run, or null.
    static Camera* main();

    float fieldOfView = 60.0f;
    /// Below this width / height ratio the horizontal field of view stays what it is at the
    /// ratio, and the vertical one grows; 0 (or less) keeps `fieldOfView` vertical at every shape.
    float keepWidthBelowAspect = 0.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    int cullingMask = ~0;
    float depth = 0.0f;
    /// Draw into this texture instead of the screen (null: the screen).
    std::shared_ptr<RenderTexture> targetTexture;

    /// Width / height of what the camera draws into: the target texture, else the screen.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    /// World to camera space: +X right, +Y up, +Z forward, in metres.
    glm::mat4 worldToCameraMatrix() const;
    /// The vertical field of view, in degrees, drawn at this width / height ratio.
    float verticalFieldOfView(float aspect) const;
    /// Camera space to OpenGL clip space for this aspect.
    glm::mat4 projectionMatrix(float aspect) const;
    glm::mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

    /// A world point as (x, y) in 0..1 of the picture (left to right, bottom to top) and z its
    /// distance in front of the camera in metres (negative behind it).
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    /// A world point in pixels of the picture, origin bottom left, z as above.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
};

/// Clear flags are written by name in scene files.
template <>
struct FieldCodec<CameraClearFlags> {
    static void Read(CameraClearFlags& out, const Json& v, LoadContext&);
};

/// The size of the screen in pixels: the window's drawable size, or the app settings' window size
/// in runs without a window.
class Screen {
public:
    static int width();
    static int height();
    /// Set by the window each frame (and by tests).
    static void SetSize(int width, int height);
};

}  // namespace vx
