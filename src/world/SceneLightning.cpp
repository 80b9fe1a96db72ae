/*
 * Start and an `m_load` request seen by Update both go through ApplyPreset, which checks the index
 * before SetSceneLight writes the values into the shared render settings. SetSceneLight can also
 * be called directly with a preset that is not in the list. The settings are shared, so the preset
 * applied last wins.
 */
#include "world/SceneLightning.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/RenderSettings.h"

namespace vx {

// Lists a preset's fields for the registry, since `sceneLights` is a list of these records and not
// of plain values.
void SceneLight::Reflect(RecordBuilder<SceneLight>& b) {
    b.Field("lightColor", &SceneLight::lightColor)
        .Field("lightIntensivity", &SceneLight::lightIntensivity)
        .Field("ambientSkyColor", &SceneLight::ambientSkyColor)
        .Field("ambientEquatorColor", &SceneLight::ambientEquatorColor)
        .Field("ambientGroundColor", &SceneLight::ambientGroundColor)
        .Field("LightMode", &SceneLight::LightMode)
        .Field("fogColor", &SceneLight::fogColor)
        .Field("fogDesityFactor", &SceneLight::fogDesityFactor);
}

namespace {
const bool s_registered = Registry::Type<SceneLightning>("SceneLightning")
                              .Field("m_presetLoadOnStart", &SceneLightning::m_presetLoadOnStart)
                              .Field("m_presetToAction", &SceneLightning::m_presetToAction)
                              .Field("m_load", &SceneLightning::m_load)
                              .Field("sceneLights", &SceneLightning::sceneLights)
                              .Done();
}  // namespace

void SceneLightning::SetSceneLight(SceneLight lightParam) {
    RenderSettings::SetMainLightObject(&gameObject());
    RenderSettings::SetMainLightColor(lightParam.lightColor);
    RenderSettings::SetMainLightIntensity(lightParam.lightIntensivity);

    // All three colours are written in every mode, even where the mode uses one or none of them.
    RenderSettings::SetAmbientSkyColor(lightParam.ambientSkyColor);
    RenderSettings::SetAmbientEquatorColor(lightParam.ambientEquatorColor);
    RenderSettings::SetAmbientGroundColor(lightParam.ambientGroundColor);
    switch (lightParam.LightMode) {
        case LightType::Skybox:
            RenderSettings::SetAmbientMode(AmbientMode::Skybox);
            break;
        case LightType::Gradient:
            RenderSettings::SetAmbientMode(AmbientMode::Trilight);
            break;
        case LightType::Color:
            RenderSettings::SetAmbientMode(AmbientMode::Flat);
            break;
        default:
            break;  // an unknown source keeps the one in use
    }

    RenderSettings::SetFog(true);
    RenderSettings::SetFogStartDistance(0.0f);
    // A larger factor brings the end of the fog nearer: 2 gives 50 units, 0.5 gives 200.
    RenderSettings::SetFogEndDistance(100.0f / lightParam.fogDesityFactor);
    RenderSettings::SetFogColor(lightParam.fogColor);
}

void SceneLightning::Start() {
    // Drops a request that was set before the start, which would otherwise replace the starting
    // preset in the first Update.
    m_load = false;
    ApplyPreset(m_presetLoadOnStart, "m_presetLoadOnStart");
}

void SceneLightning::Update() {
    if (!m_load) return;
    // Cleared before applying, so a bad index is reported once per request and not on every frame.
    m_load = false;
    ApplyPreset(m_presetToAction, "m_presetToAction");
}

// `which` names the field the index came from and serves only the error message.
void SceneLightning::ApplyPreset(int index, const char* which) {
    // With 3 presets, 0 to 2 pass; an empty list refuses every index, 0 included.
    if (index < 0 || index >= static_cast<int>(sceneLights.size())) {
        Debug::LogError("SceneLightning on '" + gameObject().Path() + "': " + which + " " +
                        std::to_string(index) + " names no preset (" + std::to_string(sceneLights.size()) +
                        " presets); the lighting is left as it is");
        return;
    }
    SetSceneLight(sceneLights[static_cast<size_t>(index)]);
}

}  // namespace vx
