#pragma once
// The scene-wide look that the renderer reads every frame: the main directional light, the
// ambient light and the distance fog. Game code writes these values (a level's lighting preset,
// say); the renderer only reads them. They belong to the run: every new app run starts from the
// defaults below, and a scene keeps what the previous scene set until something changes it.
//
// Defaults: a white main light of intensity 1 carried by no object (the renderer then lights
// from straight above), ambient from the sky box with white sky, equator and ground colours, and
// no fog (linear, white, from 0 to 300 units when switched on).

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

/// Where the ambient light comes from.
enum class AmbientMode {
    /// Sampled from the sky box.
    Skybox = 0,
    /// A gradient of three colours: sky (from above), equator (the horizon), ground (from below).
    Trilight = 1,
    /// One flat colour everywhere: the sky colour.
    Flat = 2,
};

class RenderSettings {
public:
    // The main directional light. It shines along the forward direction of its object.
    static Color mainLightColor();
    static float mainLightIntensity();
    static GameObject* mainLightObject();
    static void SetMainLightColor(const Color& color);
    static void SetMainLightIntensity(float intensity);
    /// The object whose forward direction the main light shines along (null: straight down).
    static void SetMainLightObject(GameObject* object);

    // Ambient light.
    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    /// From above; in flat mode the one ambient colour.
    static Color ambientSkyColor();
    static Color ambientEquatorColor();
    static Color ambientGroundColor();
    static void SetAmbientSkyColor(const Color& color);
    static void SetAmbientEquatorColor(const Color& color);
    static void SetAmbientGroundColor(const Color& color);
    /// The ambient colour that reaches a surface facing `normal` (world space, unit length) in
    /// the gradient and flat modes; in sky-box mode the renderer samples the sky instead and this
    /// answers the gradient as an approximation.
    static Color AmbientColorFor(const Vec3& normal);

    // Linear distance fog: no fog before `fogStartDistance`, full fog from `fogEndDistance`
    // (units along the view ray).
    static bool fog();
    static void SetFog(bool enabled);
    static Color fogColor();
    static void SetFogColor(const Color& color);
    static float fogStartDistance();
    static float fogEndDistance();
    static void SetFogStartDistance(float distance);
    static void SetFogEndDistance(float distance);
    /// The fog's share of a surface's colour at `distance` from the eye: 0 without fog or before
    /// the start, 1 from the end on.
    static float FogFactor(float distance);

    /// Every value back to its default.
    static void Reset();
};

}  // namespace vx
