/*
 * Holds one set of scene-wide light, ambient and fog values and answers two questions computed
 * from it. The getters and setters work on the same shared Settings object and store what they are
 * given unchecked, so AmbientColorFor and FogFactor deal with out-of-range values when they are
 * asked. Both read the current values on each call and cache nothing, so a change takes effect
 * with the next question.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/ProcessStatic.h"

namespace vx {

namespace {

// The initialisers here are also what Reset restores, since it assigns a fresh Settings; a new
// field needs its default here and nothing in Reset. Colours without an initialiser rely on
// Color's own default.
struct Settings {
    Color mainLightColor;
    float mainLightIntensity = 1.0f;
    Ref<GameObject> mainLightObject;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientSky, ambientEquator, ambientGround;
    bool fog = false;
    Color fogColor;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
};

ProcessStatic<Settings> s_settings;

Color Mix(const Color& a, const Color& b, float t) {
    return math::Lerp(a, b, t);
}

}  // namespace

Color RenderSettings::mainLightColor() {
    return s_settings->mainLightColor;
}
float RenderSettings::mainLightIntensity() {
    return s_settings->mainLightIntensity;
}
GameObject* RenderSettings::mainLightObject() {
    return s_settings->mainLightObject.Get();
}
void RenderSettings::SetMainLightColor(const Color& color) {
    s_settings->mainLightColor = color;
}
void RenderSettings::SetMainLightIntensity(float intensity) {
    s_settings->mainLightIntensity = intensity;
}
void RenderSettings::SetMainLightObject(GameObject* object) {
    s_settings->mainLightObject = object;
}

AmbientMode RenderSettings::ambientMode() {
    return s_settings->ambientMode;
}
void RenderSettings::SetAmbientMode(AmbientMode mode) {
    s_settings->ambientMode = mode;
}
Color RenderSettings::ambientSkyColor() {
    return s_settings->ambientSky;
}
Color RenderSettings::ambientEquatorColor() {
    return s_settings->ambientEquator;
}
Color RenderSettings::ambientGroundColor() {
    return s_settings->ambientGround;
}
void RenderSettings::SetAmbientSkyColor(const Color& color) {
    s_settings->ambientSky = color;
}
void RenderSettings::SetAmbientEquatorColor(const Color& color) {
    s_settings->ambientEquator = color;
}
void RenderSettings::SetAmbientGroundColor(const Color& color) {
    s_settings->ambientGround = color;
}

Color RenderSettings::AmbientColorFor(const Vec3& normal) {
    const Settings& s = *s_settings;
    if (s.ambientMode == AmbientMode::Flat) return s.ambientSky;
    // Up-facing surfaces take the sky colour, horizontal ones the equator's, down-facing ones the
    // ground's, blended linearly in the vertical component of the normal.
    float up = std::clamp(normal.y, -1.0f, 1.0f);
    // At up = 0 both branches give the equator colour, so there is no seam at the horizon. A
    // normal.y of 0.25 gives a quarter sky and three quarters equator; -0.25 is negated to weigh
    // the ground by the same quarter.
    return up >= 0 ? Mix(s.ambientEquator, s.ambientSky, up) : Mix(s.ambientEquator, s.ambientGround, -up);
}

bool RenderSettings::fog() {
    return s_settings->fog;
}
void RenderSettings::SetFog(bool enabled) {
    s_settings->fog = enabled;
}
Color RenderSettings::fogColor() {
    return s_settings->fogColor;
}
void RenderSettings::SetFogColor(const Color& color) {
    s_settings->fogColor = color;
}
float RenderSettings::fogStartDistance() {
    return s_settings->fogStart;
}
float RenderSettings::fogEndDistance() {
    return s_settings->fogEnd;
}
void RenderSettings::SetFogStartDistance(float distance) {
    s_settings->fogStart = distance;
}
void RenderSettings::SetFogEndDistance(float distance) {
    s_settings->fogEnd = distance;
}

float RenderSettings::FogFactor(float distance) {
    const Settings& s = *s_settings;
    if (!s.fog) return 0.0f;
    // An empty or reversed range becomes a hard step at the end distance, which also keeps the
    // division below from a zero or negative span: with both at 50, a distance of 49 gives 0 and
    // 50 gives 1.
    if (s.fogEnd <= s.fogStart) return distance >= s.fogEnd ? 1.0f : 0.0f;
    // From 0 to 300, a distance of 75 gives 0.25 and 450 is clamped to 1.
    return std::clamp((distance - s.fogStart) / (s.fogEnd - s.fogStart), 0.0f, 1.0f);
}

void RenderSettings::Reset() {
    *s_settings = Settings{};
}

}  // namespace vx
